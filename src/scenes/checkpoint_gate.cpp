#include "scenes/checkpoint_gate.h"

#include <algorithm>

#include "platform/engine/render_components.h"
#include "scenes/play_scene_parts.h"

namespace scenes::play {

namespace {

// Faint on the road, so that the lane ahead reads through it; the posts and
// the bar a little stronger, since they are thin and stand at the edges.
constexpr fs::Color kBand{0.2f, 0.8f, 1.0f, 0.22f};
constexpr fs::Color kLine{0.55f, 0.95f, 1.0f, 0.7f};
constexpr fs::Color kPost{0.35f, 0.88f, 1.0f, 0.85f};
constexpr float kPostM = 0.22f;
constexpr float kLineM = 0.3f;
// Just over the road's top, under a bus's wheels.
constexpr float kPaintM = 0.02f;

fs::SceneObject Part(fs::Engine& e, fs::SceneObject gate, std::string name, fs::MeshKind kind, fs::Vec3 centre,
                     fs::Vec3 size, fs::Color color) {
  fs::SceneObject part = MakeShape(e, gate, std::move(name), kind, centre, size, color);
  part.GetComponent<fs::MeshRenderer>()->castShadows = false;
  return part;
}

}  // namespace

fs::SceneObject MarkCheckpoint(fs::Engine& e, fs::SceneObject zone, const Box& box) {
  fs::SceneObject gate = e.CreateObject("Ring", zone);
  gate.SetPosition(zone.Position());
  gate.SetRotation(zone.Rotation());
  // The zone's transform stands at ride height over the road.
  const float road = -kRideHeightM;
  const float halfX = box.size.x / 2, halfZ = box.size.z / 2;
  const float line = std::min(kLineM, box.size.z / 2);
  Part(e, gate, "Band", fs::MeshKind::Box, {0, road + kPaintM / 2, 0}, {box.size.x, kPaintM, box.size.z}, kBand);
  for (float side : {-1.0f, 1.0f}) {
    Part(e, gate, side < 0 ? "LineIn" : "LineOut", fs::MeshKind::Box,
         {0, road + kPaintM, side * (halfZ - line / 2)}, {box.size.x, kPaintM, line}, kLine);
    Part(e, gate, side < 0 ? "PostL" : "PostR", fs::MeshKind::Cylinder,
         {side * (halfX - kPostM / 2), road + box.size.y / 2, 0}, {kPostM, box.size.y, kPostM}, kPost);
  }
  Part(e, gate, "Bar", fs::MeshKind::Box, {0, road + box.size.y - kPostM / 2, 0}, {box.size.x, kPostM, kPostM},
       kPost);
  return gate;
}

}  // namespace scenes::play
