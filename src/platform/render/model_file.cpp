/*
 * Turns binary glTF files into Models: a flat list of nodes linked by parent index, some with a
 * triangle mesh, plus bounds in the model's frame. LoadModelFolder sends each .glb through
 * LoadModelFile and LoadModelBytes, where tinygltf parses the bytes and Convert walks the node
 * tree. For each mesh a node names, AddPrimitive pulls vertex data through Reader, which checks
 * every accessor against its buffer before copying. Reader and Convert share one error string, and
 * a problem found in the data ends the load with that text in the result instead of a model.
 */
#include "platform/render/model_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs {
namespace {

// glTF keeps colours linear; materials hold display-encoded (sRGB) values.
float LinearToEncoded(float l) {
  // Clamped first, because pow of a negative base would give NaN. Example: 0.5 takes the power
  // branch and becomes about 0.735, while 0.001 takes the straight one and becomes about 0.013.
  l = std::clamp(l, 0.0f, 1.0f);
  return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
}

// Images are never used; refusing to decode them keeps an artist's texture
// out of the load (and any decoder away from untrusted bytes).
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // Reports success, since a false here would make tinygltf fail the whole load.
  return true;
}

// Copies accessor data into plain arrays. It keeps references to the parsed model and the caller's
// error string, so both must outlive it; Convert holds all three as locals.
class Reader {
 public:
  Reader(const tinygltf::Model& gltf, std::string& error) : m_gltf(gltf), m_error(error) {}

  // Reads `components` values per element of accessor `index` as floats
  // (normalised integers are scaled to 0..1). False, with the error set, when
  // the accessor is missing, of the wrong shape or out of its buffer.
  bool Floats(int index, std::vector<int> allowedComponents, std::vector<float>& out, int& components,
              const char* what) {
    const tinygltf::Accessor* a = Accessor(index, what);
    if (!a) return false;
    // Handed back to the caller too, which needs it to step through `out` when more than one shape
    // is allowed, as with colours of 3 or 4 values.
    components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a->type));
    if (std::find(allowedComponents.begin(), allowedComponents.end(), components) == allowedComponents.end())
      return Fail(std::string(what) + " has " + std::to_string(components) + " components per element");
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
    if (!Locate(*a, what, base, stride)) return false;
    // Sized only after Locate has accepted the accessor, so a false count in the file cannot ask
    // for an arbitrary amount of memory.
    out.resize(a->count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < a->count; ++i) {
      const std::uint8_t* element = base + i * stride;
      for (int c = 0; c < components; ++c) {
        float v = 0;
        switch (a->componentType) {
          // Copied bytewise because file offsets need not be aligned for a float; reading through
          // a cast pointer would be undefined.
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, element + c * 4, 4); break;
          // The full range maps to 0..1: 255 gives 1 and 51 gives 0.2.
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(element[c]) / 255.0f; break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s = 0;
            std::memcpy(&s, element + c * 2, 2);
            v = float(s) / 65535.0f;
            break;
          }
          default: return Fail(std::string(what) + " is neither float nor normalised unsigned integers");
        }
        // Refused here because NaN passes through later clamps and comparisons unnoticed, and
        // would spoil colours, normals and bounds.
        if (!std::isfinite(v)) return Fail(std::string(what) + " holds a value that is not a number");
        // `out` is packed tightly whatever the stride in the file was.
        out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
      }
    }
    return true;
  }

  // Widens 8, 16 or 32 bit indices to 32 bits. The values are not compared with a vertex count
  // here; AddPrimitive does that, as it knows the count.
  bool Indices(int index, std::vector<std::uint32_t>& out) {
    const tinygltf::Accessor* a = Accessor(index, "indices");
    if (!a) return false;
    if (a->type != TINYGLTF_TYPE_SCALAR) return Fail("indices are not scalars");
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
    if (!Locate(*a, "indices", base, stride)) return false;
    out.resize(a->count);
    for (std::size_t i = 0; i < a->count; ++i) {
      const std::uint8_t* e = base + i * stride;
      switch (a->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = e[0]; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t s = 0;
          std::memcpy(&s, e, 2);
          out[i] = s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], e, 4); break;
        default: return Fail("indices are not unsigned integers");
      }
    }
    return true;
  }

  // Returns false so that a bool method can report and leave in one statement. A later failure
  // replaces an earlier message.
  bool Fail(std::string message) {
    m_error = std::move(message);
    return false;
  }

 private:
  const tinygltf::Accessor* Accessor(int index, const char* what) {
    if (index < 0 || std::size_t(index) >= m_gltf.accessors.size()) {
      Fail(std::string(what) + " names accessor " + std::to_string(index) + ", which does not exist");
      return nullptr;
    }
    const tinygltf::Accessor& a = m_gltf.accessors[std::size_t(index)];
    // A sparse accessor keeps some of its values in a separate list of replacements; reading just
    // the base data would give wrong geometry without a word.
    if (a.sparse.isSparse) {
      Fail(std::string(what) + " is a sparse accessor");
      return nullptr;
    }
    return &a;
  }

  // Finds the first element and the step between elements, after proving that the last one ends
  // inside both its view and the buffer. `base` points into the parsed model's own storage and is
  // valid as long as that is.
  bool Locate(const tinygltf::Accessor& a, const char* what, const std::uint8_t*& base, std::size_t& stride) {
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= m_gltf.bufferViews.size())
      return Fail(std::string(what) + " has no buffer view");
    const tinygltf::BufferView& view = m_gltf.bufferViews[std::size_t(a.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= m_gltf.buffers.size())
      return Fail(std::string(what) + "'s buffer view has no buffer");
    const std::vector<unsigned char>& buffer = m_gltf.buffers[std::size_t(view.buffer)].data;
    const int componentBytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    // tinygltf answers -1 for a type it does not know, which would turn into a huge size in the
    // unsigned arithmetic below.
    if (componentBytes <= 0 || components <= 0) return Fail(std::string(what) + " has an unknown element type");
    const std::size_t elementBytes = std::size_t(componentBytes) * std::size_t(components);
    // A stride of 0 means tightly packed: 12 bytes for a float position. Positions interleaved
    // with normals would have 24.
    stride = view.byteStride != 0 ? view.byteStride : elementBytes;
    if (stride < elementBytes) return Fail(std::string(what) + "'s elements overlap (stride too small)");
    // Elements do not overlap, so each takes at least one byte; capping the count first also
    // limits the product below.
    if (a.count > buffer.size()) return Fail(std::string(what) + " has more elements than its buffer has bytes");
    const std::size_t start = std::size_t(view.byteOffset) + std::size_t(a.byteOffset);
    // The last element needs its own bytes but not a whole stride: 3 positions at stride 24 need 2
    // * 24 + 12 = 60 bytes, not 72. Interleaved views may well end that early.
    const std::size_t needed = a.count == 0 ? 0 : (a.count - 1) * stride + elementBytes;
    // The order matters: each offset is compared with its limit before being subtracted from it,
    // because the unsigned difference would wrap to a large number and let a bad range pass.
    if (view.byteOffset > buffer.size() || a.byteOffset > view.byteLength ||
        needed > view.byteLength - a.byteOffset || view.byteLength > buffer.size() - view.byteOffset ||
        start > buffer.size())
      return Fail(std::string(what) + " reaches past the end of its buffer");
    base = buffer.data() + start;
    return true;
  }

  const tinygltf::Model& m_gltf;
  std::string& m_error;
};

// Appends one primitive's triangles to `mesh`.
bool AddPrimitive(const tinygltf::Model& gltf, const tinygltf::Primitive& p, MeshData& mesh, Reader& read) {
  // tinygltf leaves -1 for a mode the file did not set, and the glTF default is triangles. Strips
  // and fans are refused, as the code below takes indices in threes.
  if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return read.Fail("a primitive is not made of triangles");
  // Gives the accessor index, or -1 for an attribute the primitive lacks. Only POSITION is
  // required.
  auto attribute = [&](const char* name) {
    auto found = p.attributes.find(name);
    return found == p.attributes.end() ? -1 : found->second;
  };
  const int positionAt = attribute("POSITION");
  if (positionAt < 0) return read.Fail("a primitive has no POSITION");
  std::vector<float> positions, normals, colours, occlusion, glow;
  // Takes the component count where just one shape is allowed and the answer is already known.
  int n = 0;
  if (!read.Floats(positionAt, {3}, positions, n, "POSITION")) return false;
  const std::size_t count = positions.size() / 3;
  const int normalAt = attribute("NORMAL");
  if (normalAt >= 0 && !read.Floats(normalAt, {3}, normals, n, "NORMAL")) return false;
  int colourComponents = 0;
  const int colourAt = attribute("COLOR_0");
  if (colourAt >= 0 && !read.Floats(colourAt, {3, 4}, colours, colourComponents, "COLOR_0")) return false;
  const int occlusionAt = attribute("_AO");
  if (occlusionAt >= 0 && !read.Floats(occlusionAt, {1}, occlusion, n, "_AO")) return false;
  const int glowAt = attribute("_GLOW");
  if (glowAt >= 0 && !read.Floats(glowAt, {1}, glow, n, "_GLOW")) return false;
  // An empty array stands for an absent attribute. The others must match the positions one for
  // one, because the vertex loop reads them with the same index.
  if ((!normals.empty() && normals.size() != count * 3) ||
      (!colours.empty() && colours.size() != count * std::size_t(colourComponents)) ||
      (!occlusion.empty() && occlusion.size() != count) || (!glow.empty() && glow.size() != count))
    return read.Fail("a primitive's attributes have different counts");

  // Stays white when the primitive has no valid material, so vertex colours pass unchanged.
  Color factor{1, 1, 1, 1};
  if (p.material >= 0 && std::size_t(p.material) < gltf.materials.size()) {
    const std::vector<double>& f = gltf.materials[std::size_t(p.material)].pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) factor = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
  }

  std::vector<std::uint32_t> indices;
  if (p.indices >= 0) {
    if (!read.Indices(p.indices, indices)) return false;
  } else {
    // Without indices the vertices are taken in file order, three to a triangle.
    indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) indices[i] = std::uint32_t(i);
  }
  if (indices.size() % 3 != 0) return read.Fail("a primitive's index count is not a multiple of 3");
  // Checked before the mesh is touched: the normal pass below uses these values directly as
  // subscripts.
  for (std::uint32_t i : indices)
    if (i >= count) return read.Fail("an index points past the primitive's vertices");
  if (mesh.vertices.size() + count > std::numeric_limits<std::uint32_t>::max())
    return read.Fail("a mesh has too many vertices");

  // A primitive counts its vertices from 0, but the mesh gathers several. With 100 vertices
  // already there, index 2 of the next primitive becomes 102.
  const auto first = std::uint32_t(mesh.vertices.size());
  mesh.vertices.reserve(mesh.vertices.size() + count);
  // Neighbouring vertices mostly share a colour: its encoding (three powers)
  // is worked out once for a run of them.
  Vec3 linear{-1, -1, -1}, encoded;
  for (std::size_t i = 0; i < count; ++i) {
    MeshVertex v;
    v.position = {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]};
    if (!normals.empty()) v.normal = Normalize(Vec3{normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]});
    Color c{1, 1, 1, 1};
    if (!colours.empty()) {
      const float* src = &colours[i * std::size_t(colourComponents)];
      c = {src[0], src[1], src[2], colourComponents == 4 ? src[3] : 1.0f};
    }
    // Vertex colour and material factor are multiplied while still linear and encoded afterwards:
    // 0.5 * 0.5 = 0.25 becomes about 0.54. Only a changed product is encoded anew.
    if (const Vec3 wanted{c.r * factor.r, c.g * factor.g, c.b * factor.b};
        wanted.x != linear.x || wanted.y != linear.y || wanted.z != linear.z) {
      linear = wanted;
      encoded = {LinearToEncoded(wanted.x), LinearToEncoded(wanted.y), LinearToEncoded(wanted.z)};
    }
    // Alpha is not a light value, so it is clamped but not encoded.
    v.color = {encoded.x, encoded.y, encoded.z, std::clamp(c.a * factor.a, 0.0f, 1.0f)};
    v.occlusion = occlusion.empty() ? 1.0f : std::clamp(occlusion[i], 0.0f, 1.0f);
    v.glow = glow.empty() ? 0.0f : std::clamp(glow[i], 0.0f, 1.0f);
    mesh.vertices.push_back(v);
  }
  if (normals.empty()) {
    // Smooth normals from the faces around each vertex, weighted by area.
    for (std::size_t t = 0; t < indices.size(); t += 3) {
      MeshVertex& a = mesh.vertices[first + indices[t]];
      MeshVertex& b = mesh.vertices[first + indices[t + 1]];
      MeshVertex& c = mesh.vertices[first + indices[t + 2]];
      // Left unnormalised on purpose: its length is twice the triangle's area, so larger faces
      // pull harder. A right triangle with legs 2 and 1 adds a vector of length 2, one with legs 1
      // and 1 a vector of length 1.
      const Vec3 face = Cross(b.position - a.position, c.position - a.position);
      a.normal = a.normal + face;
      b.normal = b.normal + face;
      c.normal = c.normal + face;
    }
    // Starts at `first`, since the normals of earlier primitives are finished.
    for (std::size_t i = first; i < mesh.vertices.size(); ++i) {
      Vec3& nrm = mesh.vertices[i].normal;
      // A sum near zero, as when opposite faces cancel out, has no direction to normalise.
      nrm = Length(nrm) > 1e-12f ? Normalize(nrm) : Vec3::Up();
    }
  }
  for (std::uint32_t i : indices) mesh.indices.push_back(first + i);
  return true;
}

// Fills the node's translation, rotation and scale from whichever form the file uses. A matrix
// takes precedence over separate values, and a part that is absent keeps the ModelNode default.
void LocalTransform(const tinygltf::Node& n, ModelNode& out) {
  if (n.matrix.size() == 16) {
    const std::vector<double>& m = n.matrix;
    // glTF stores matrices by column: 12 to 14 hold the translation, and the first three columns
    // hold the turned and scaled axes.
    out.translation = {float(m[12]), float(m[13]), float(m[14])};
    Vec3 c0{float(m[0]), float(m[1]), float(m[2])}, c1{float(m[4]), float(m[5]), float(m[6])},
        c2{float(m[8]), float(m[9]), float(m[10])};
    // The length of each axis column is its scale; dividing by it leaves a pure rotation. A column
    // of zero length is not divided.
    out.scale = {Length(c0), Length(c1), Length(c2)};
    if (out.scale.x > 0) c0 = c0 / out.scale.x;
    if (out.scale.y > 0) c1 = c1 / out.scale.y;
    if (out.scale.z > 0) c2 = c2 / out.scale.z;
    // Rotation matrix to quaternion (Shepperd's method, largest diagonal first).
    const float trace = c0.x + c1.y + c2.z;
    Quat q;
    // Each branch divides by a value built from a large component, which avoids dividing by nearly
    // zero. The identity has trace 3, so s = 4 and w = 1. A half turn about x has the diagonal (1,
    // -1, -1) and trace -1, so the next branch gives s = 4 and x = 1.
    if (trace > 0) {
      float s = std::sqrt(trace + 1.0f) * 2;
      q = {(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, 0.25f * s};
    } else if (c0.x > c1.y && c0.x > c2.z) {
      float s = std::sqrt(1.0f + c0.x - c1.y - c2.z) * 2;
      q = {0.25f * s, (c1.x + c0.y) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
    } else if (c1.y > c2.z) {
      float s = std::sqrt(1.0f + c1.y - c0.x - c2.z) * 2;
      q = {(c1.x + c0.y) / s, 0.25f * s, (c2.y + c1.z) / s, (c2.x - c0.z) / s};
    } else {
      float s = std::sqrt(1.0f + c2.z - c0.x - c1.y) * 2;
      q = {(c2.x + c0.z) / s, (c2.y + c1.z) / s, 0.25f * s, (c0.y - c1.x) / s};
    }
    out.rotation = Normalize(q);
    return;
  }
  if (n.translation.size() == 3)
    out.translation = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
  // glTF orders a quaternion x, y, z, w, the same order in which the branches above fill Quat.
  if (n.rotation.size() == 4)
    out.rotation = Normalize(Quat{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])});
  if (n.scale.size() == 3) out.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
}

// Carries a point from the node's frame into its parent's: scale, then rotate, then translate.
// With scale 2, no rotation and translation (1, 0, 0), the point (1, 0, 0) goes to (3, 0, 0).
Vec3 Apply(const ModelNode& n, Vec3 p) { return n.translation + n.rotation.Rotate(Vec3{p.x * n.scale.x, p.y * n.scale.y, p.z * n.scale.z}); }

// Builds the Model in three steps: find the root nodes, walk the tree while converting meshes on
// demand, then measure the bounds. Any failure returns early, with the error set and no model.
ModelResult Convert(const tinygltf::Model& gltf, const std::string& name) {
  ModelResult result;
  std::string error;
  Reader read(gltf, error);
  Model model;
  model.name = name;
  // One slot per glTF mesh, so that nodes naming the same mesh share one MeshData instead of
  // converting it again.
  std::vector<MeshHandle> meshes(gltf.meshes.size());
  // Null means failure in two ways: a bad index leaves `error` empty, a bad primitive fills it.
  // The node loop tells them apart by that when it words its message.
  auto meshOf = [&](int index) -> MeshHandle {
    if (index < 0 || std::size_t(index) >= gltf.meshes.size()) return nullptr;
    MeshHandle& made = meshes[std::size_t(index)];
    if (made) return made;
    auto mesh = std::make_shared<MeshData>();
    for (const tinygltf::Primitive& p : gltf.meshes[std::size_t(index)].primitives)
      if (!AddPrimitive(gltf, p, *mesh, read)) return nullptr;
    for (const MeshVertex& v : mesh->vertices) mesh->boundingRadius = std::max(mesh->boundingRadius, Length(v.position));
    made = std::move(mesh);
    return made;
  };

  std::vector<int> roots;
  if (!gltf.scenes.empty()) {
    // An unset or invalid default scene falls back to the first one.
    const std::size_t scene = gltf.defaultScene >= 0 && std::size_t(gltf.defaultScene) < gltf.scenes.size()
                                  ? std::size_t(gltf.defaultScene)
                                  : 0;
    roots = gltf.scenes[scene].nodes;
  } else {
    // With no scene to name the roots, they are the nodes that no other node lists as a child.
    // Child indices out of range are skipped here and reported by the walk if it reaches them.
    std::vector<bool> isChild(gltf.nodes.size(), false);
    for (const tinygltf::Node& n : gltf.nodes)
      for (int c : n.children)
        if (c >= 0 && std::size_t(c) < isChild.size()) isChild[std::size_t(c)] = true;
    for (std::size_t i = 0; i < gltf.nodes.size(); ++i)
      if (!isChild[i]) roots.push_back(int(i));
  }

  // Depth first, parents before children; a node met twice (a cycle or a
  // shared child) is refused rather than followed for ever.
  std::vector<bool> seen(gltf.nodes.size(), false);
  std::vector<std::pair<int, int>> stack;  // node, parent index in model.nodes
  // Pushed in reverse, so that the stack hands them out in file order; the children below are
  // treated alike.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
  while (!stack.empty()) {
    auto [index, parent] = stack.back();
    stack.pop_back();
    if (index < 0 || std::size_t(index) >= gltf.nodes.size()) {
      result.error = name + ": a scene names node " + std::to_string(index) + ", which does not exist";
      return result;
    }
    if (seen[std::size_t(index)]) {
      result.error = name + ": node " + std::to_string(index) + " is reached twice in the node tree";
      return result;
    }
    seen[std::size_t(index)] = true;
    const tinygltf::Node& n = gltf.nodes[std::size_t(index)];
    ModelNode node;
    node.name = n.name;
    node.parent = parent;
    LocalTransform(n, node);
    if (n.mesh >= 0) {
      node.mesh = meshOf(n.mesh);
      if (!node.mesh) {
        result.error = name + ": " + (error.empty() ? "node " + n.name + " names a mesh that does not exist" : error);
        return result;
      }
    }
    // Taken before the push, this is the node's index in model.nodes, which its children store as
    // parent. A parent therefore has a lower index than its children.
    const int self = int(model.nodes.size());
    model.nodes.push_back(std::move(node));
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back({*c, self});
  }

  // Bounds in the model's frame: each vertex carried up through its parents.
  constexpr float kBig = std::numeric_limits<float>::max();
  // Starts inside out, so the first vertex sets both corners.
  Vec3 lo{kBig, kBig, kBig}, hi{-kBig, -kBig, -kBig};
  for (const ModelNode& node : model.nodes) {
    if (!node.mesh) continue;
    for (const MeshVertex& v : node.mesh->vertices) {
      Vec3 p = v.position;
      // Applies the node's own transform first, then each ancestor's in turn, ending after the
      // root, whose parent is -1.
      for (const ModelNode* at = &node;; at = &model.nodes[std::size_t(at->parent)]) {
        p = Apply(*at, p);
        if (at->parent < 0) break;
      }
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  // Still inside out means that no vertex was met; the bounds then become a single point at the
  // origin.
  if (lo.x > hi.x) lo = hi = Vec3{};
  model.boundsMin = lo;
  model.boundsMax = hi;
  result.model = std::move(model);
  return result;
}

}  // namespace

// Returns the first match in depth-first order, or null. The pointer goes into `nodes`, so
// changing that vector can invalidate it.
const ModelNode* Model::Find(std::string_view nodeName) const {
  for (const ModelNode& n : nodes)
    if (n.name == nodeName) return &n;
  return nullptr;
}

ModelResult LoadModelBytes(std::span<const std::uint8_t> bytes, const std::string& name) {
  ModelResult result;
  // tinygltf takes the length as unsigned int, and a larger size would be cut short by the cast
  // below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    result.error = name + ": the file is too large";
    return result;
  }
  tinygltf::TinyGLTF loader;
  // Must come before the load, which calls it for the images it meets.
  loader.SetImageLoader(SkipImage, nullptr);
  tinygltf::Model gltf;
  std::string error, warning;
  if (!loader.LoadBinaryFromMemory(&gltf, &error, &warning, bytes.data(), static_cast<unsigned int>(bytes.size()))) {
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    result.error = name + ": not a glTF binary file (" + (error.empty() ? "unreadable" : error) + ")";
    return result;
  }
  return Convert(gltf, name);
}

// The model takes its name from the file name without extension: car.glb becomes "car".
ModelResult LoadModelFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, path.string() + ": cannot be opened"};
  // In one read of the file's size: byte by byte through a stream iterator
  // took longer than decoding the model.
  std::vector<std::uint8_t> bytes;
  std::error_code ec;
  if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer to what really arrived, in case the file shrank. Such a short read also puts
    // the stream in a failed state, so the tail read below is skipped.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  // A file that grew since its size was taken (or has none to take) is read
  // to its end all the same.
  if (in) bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  ModelResult result = LoadModelBytes(bytes, path.stem().string());
  // The errors of LoadModelBytes begin with the name it was given; this swaps that prefix for the
  // full path, so "car: ..." becomes "models/car.glb: ...".
  if (!result.Ok()) result.error = path.string() + result.error.substr(path.stem().string().size());
  return result;
}

const Model* ModelLibrary::Find(std::string_view name) const {
  auto found = m_models.find(name);
  return found == m_models.end() ? nullptr : &found->second;
}

void ModelLibrary::Add(Model model) {
  // Copied out first: moving model.name into the key would leave the stored model without its
  // name. A model already held under that name is replaced.
  std::string name = model.name;
  m_models.insert_or_assign(std::move(name), std::move(model));
}

ModelLibraryResult LoadModelFolder(const std::filesystem::path& dir) {
  auto library = std::make_shared<ModelLibrary>();
  std::error_code ec;
  // A folder that does not exist gives an empty library, not an error.
  if (!std::filesystem::is_directory(dir, ec)) return {library, {}};
  std::vector<std::filesystem::path> files;
  // Looks at this folder only, not below it, and matches the extension exactly.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".glb") files.push_back(entry.path());
  if (ec) return {nullptr, dir.string() + ": " + ec.message()};
  // Directory order is unspecified; sorting makes the load order, and so which bad file is
  // reported first, repeatable.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    ModelResult loaded = LoadModelFile(file);
    // One unreadable model fails the whole folder: the caller gets no library, not a partial one.
    if (!loaded.Ok()) return {nullptr, loaded.error};
    library->Add(std::move(*loaded.model));
  }
  return {library, {}};
}

}  // namespace fs
