#pragma once
// A linked GLSL program with cached uniform locations. Needs a current
// OpenGL 3.3 core context for its whole life.

#include <epoxy/gl.h>

#include <string>
#include <utility>
#include <vector>
#include <unordered_map>

#include "platform/engine/math.h"

namespace fs {

class GlShader {
 public:
  GlShader() = default;
  ~GlShader();
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;

  // False with the driver's log in `error` when compiling or linking fails.
  [[nodiscard]] bool Build(const char* vertexSource, const char* fragmentSource,
                           std::string& error);
  void Use() const { glUseProgram(m_program); }

  void Set(const char* name, const Mat4& value);
  void Set3x3(const char* name, const float* columnMajor9);
  void Set(const char* name, Vec3 value);
  void Set(const char* name, Color value);
  void Set(const char* name, float value);
  void Set(const char* name, float x, float y);
  void Set(const char* name, int value);

 private:
  GLint Location(const char* name);

  GLuint m_program = 0;
  // By name; callers pass literals, so the pointer is tried first and no
  // string is made per call.
  std::vector<std::pair<const char*, GLint>> m_locations;
};

}  // namespace fs
