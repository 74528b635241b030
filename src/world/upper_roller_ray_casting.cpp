#include "world/upper_roller_ray_casting.h"

#include <algorithm>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/raycast.h"

namespace {

constexpr fs::Vec3 kAboveHit{0, 0.35f, 0};

// Kept per engine, so each test's engine (and each run) has its own.
struct SideRollerFlag {
  bool ready = false;
  // The side-roller animation that wrote the flag last.
  fs::Ref<fs::Animator> writer;
};

}  // namespace

bool UpperRollerRayCAsting::isReady(const fs::Engine& engine) {
  auto flag = engine.GetInstance<SideRollerFlag>();
  return flag && flag->ready && flag->writer.Get() != nullptr;
}

void UpperRollerRayCAsting::SetReady(fs::Animator& animator, bool ready) {
  fs::Engine& engine = animator.GetEngine();
  auto flag = engine.GetInstance<SideRollerFlag>();
  if (!flag) {
    flag = std::make_shared<SideRollerFlag>();
    engine.SetInstance(flag);
  }
  flag->ready = ready;
  flag->writer = fs::Ref<fs::Animator>(&animator);
}

void UpperRollerRayCAsting::Start() {
  upperRollerPrevPosition.SetPosition(upperRoller.Position());
  // The side rollers' flag (not ready) is made with the car wash rather than at
  // their first turn in play, which would take it from the heap mid-drive.
  fs::Engine& engine = GetEngine();
  if (!engine.GetInstance<SideRollerFlag>()) engine.SetInstance(std::make_shared<SideRollerFlag>());
}

void UpperRollerRayCAsting::FixedUpdate() {
  fs::Engine& engine = GetEngine();
  float t = std::clamp(2.0f * engine.GetTime().FixedDeltaTime(), 0.0f, 1.0f);
  fs::SceneObject self = Object();
  fs::Vec3 target = self.Position();
  if (const auto* rays = engine.Service<fs::RayCaster>()) {
    auto hit = rays->Cast(self.Position(), self.Forward(), fs::kInfiniteRayDistance, fs::kDefaultRaycastLayers);
    if (hit && hit->object.CompareTag("Player") && isReady(engine)) target = hit->point + kAboveHit;
  }
  upperRoller.SetPosition(fs::Lerp(upperRoller.Position(), target, t));
}
