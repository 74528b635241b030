#pragma once
// What the renderer draws: meshes with materials, cameras and one light.
// Headless the data is kept and nothing is drawn.

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/mesh_data.h"
#include "platform/engine/mesh_kind.h"

namespace fs {


struct Material {
  std::string name;
  Color color;
  bool emissive = false;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public Component {
 public:
  std::string_view TypeName() const override { return "MeshRenderer"; }
  MeshKind mesh = MeshKind::Box;
  // A mesh from a model file; when set it is drawn instead of `mesh`, its
  // vertex colours multiplied by the material's colour.
  MeshHandle model;
  MaterialPtr material = std::make_shared<Material>();
  bool castShadows = true;
};

class Camera : public Behaviour {
 public:
  std::string_view TypeName() const override { return "Camera"; }
  float fieldOfViewDegrees = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Order in which cameras were last shown; the renderer uses the newest.
  uint64_t ShownSerial() const { return m_shownSerial; }
  void OnEnable() override;

 private:
  uint64_t m_shownSerial = 0;
};

class Light : public Component {
 public:
  std::string_view TypeName() const override { return "Light"; }
  float intensity = 1.0f;
  Color color{1, 0.97f, 0.9f, 1};
};

// Scene-wide look: ambient sky colour and fog, set by the scenes and levels.
struct RenderSettings {
  Color ambientSky{0.55f, 0.65f, 0.8f, 1};
  Color clearColor{0.53f, 0.75f, 0.95f, 1};
  MaterialPtr skybox;
};

}  // namespace fs
