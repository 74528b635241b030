/*
 * Turns a vertex and a fragment source into one linked program and feeds its uniforms. Build must
 * succeed before Use, and Use must come before Set, since glUniform calls act on whichever program
 * is bound. Each setter finds its uniform through Location, which asks the driver once per name
 * and then answers from m_locations.
 */
#include "platform/render/gl_shader.h"

#include <cstring>

#include <vector>

namespace fs {
namespace {

// Returns 0 with the driver's log in `error` on failure; otherwise the caller owns the shader
// object.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so that an empty log still has room for its terminator.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlShader::~GlShader() {
  if (m_program) glDeleteProgram(m_program);
}

bool GlShader::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  GLuint fsh = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fsh) {
    glDeleteShader(vs);
    return false;
  }
  m_program = glCreateProgram();
  glAttachShader(m_program, vs);
  glAttachShader(m_program, fsh);
  // Attribute slots take effect only at link time, so they are bound before glLinkProgram.
  glBindAttribLocation(m_program, 0, "aPosition");
  glBindAttribLocation(m_program, 1, "aNormal");
  glBindAttribLocation(m_program, 2, "aColor");
  glBindAttribLocation(m_program, 3, "aOcclusion");
  glBindAttribLocation(m_program, 4, "aGlow");
  glLinkProgram(m_program);
  // An attached shader is only marked for deletion here; it goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fsh);
  GLint ok = 0;
  glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(m_program, sizeof(log), nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(m_program);
    // Zeroed so that the destructor does not delete the program again.
    m_program = 0;
    return false;
  }
  return true;
}

GLint GlShader::Location(const char* name) {
  for (const auto& [known, loc] : m_locations)
    if (known == name) return loc;
  // The same name may sit at another address, so the text is compared before the driver is asked.
  for (const auto& [known, loc] : m_locations)
    if (std::strcmp(known, name) == 0) return loc;
  GLint loc = glGetUniformLocation(m_program, name);
  // A missing uniform's -1 is kept too; GL ignores writes to it. The pointer itself is stored, so
  // the name must outlive the shader.
  m_locations.emplace_back(name, loc);
  return loc;
}

void GlShader::Set(const char* name, const Mat4& value) {
  glUniformMatrix4fv(Location(name), 1, GL_FALSE, value.m);
}
void GlShader::Set3x3(const char* name, const float* columnMajor9) {
  glUniformMatrix3fv(Location(name), 1, GL_FALSE, columnMajor9);
}
void GlShader::Set(const char* name, Vec3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
void GlShader::Set(const char* name, Color c) { glUniform4f(Location(name), c.r, c.g, c.b, c.a); }
void GlShader::Set(const char* name, float v) { glUniform1f(Location(name), v); }
void GlShader::Set(const char* name, float x, float y) { glUniform2f(Location(name), x, y); }
void GlShader::Set(const char* name, int v) { glUniform1i(Location(name), v); }

}  // namespace fs
