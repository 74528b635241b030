#pragma once
// Models read from glTF 2.0 binary files (.glb) through tinygltf: the node
// tree with names and transforms, and each node's triangles as a MeshData
// with vertex colours and baked occlusion.
//
// Implemented: the default scene's nodes (TRS or matrix transforms), indexed
// or plain triangle primitives, POSITION, NORMAL (computed when absent),
// COLOR_0 (float or normalised integers, RGB or RGBA; converted from glTF's
// linear space to the encoding materials use) times the primitive's base
// colour factor, and the application attributes _AO (float, 1 when
// absent) and _GLOW (float, a window lit after dark; 0 when absent). Not: textures (images are never decoded), skins, morph targets,
// animations, cameras, lights, other primitive modes (refused).
// Every index and accessor range is checked: a broken file is an error
// naming the file and what is wrong, never a crash.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh_data.h"

namespace fs {

struct ModelNode {
  std::string name;
  int parent = -1;  // index into Model::nodes; -1 at the model's root
  Vec3 translation;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  MeshHandle mesh;  // null for a node that only groups others
};

struct Model {
  std::string name;              // the file's stem
  std::vector<ModelNode> nodes;  // every parent before its children
  // Box around every vertex, in the model's own frame.
  Vec3 boundsMin, boundsMax;

  [[nodiscard]] Vec3 Size() const { return boundsMax - boundsMin; }
  // The first node of that name, or null.
  [[nodiscard]] const ModelNode* Find(std::string_view nodeName) const;
};

struct [[nodiscard]] ModelResult {
  std::optional<Model> model;
  std::string error;
  [[nodiscard]] bool Ok() const { return model.has_value(); }
};

// A .glb's bytes; `name` is used for the model and in messages.
ModelResult LoadModelBytes(std::span<const std::uint8_t> bytes, const std::string& name);
ModelResult LoadModelFile(const std::filesystem::path& path);

// Every model of a folder by name (the file's stem), loaded once and shared.
class ModelLibrary {
 public:
  [[nodiscard]] const Model* Find(std::string_view name) const;
  [[nodiscard]] std::size_t Count() const { return m_models.size(); }
  void Add(Model model);

 private:
  std::map<std::string, Model, std::less<>> m_models;
};

struct [[nodiscard]] ModelLibraryResult {
  std::shared_ptr<const ModelLibrary> library;
  std::string error;
  [[nodiscard]] bool Ok() const { return library != nullptr; }
};

// Loads every *.glb in `dir`; a folder that does not exist gives an empty
// library, a file that does not load gives the first error.
ModelLibraryResult LoadModelFolder(const std::filesystem::path& dir);

}  // namespace fs
