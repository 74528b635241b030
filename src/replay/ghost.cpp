/*
 * Drives a see-through copy of the best run's bus along its recorded poses. When the level scene
 * loads, the best run is fetched and a hidden object is built for it; after each Update, FrameStep
 * takes the number of inputs the recorder holds as the step and puts the object at the pose for
 * it. Install has to come before the scene loads, since it sets the engine the other methods use.
 */
#include "replay/ghost.h"

#include "platform/engine/render_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "state/prefs_keys.h"

namespace fs::replay {

namespace {

constexpr int kLevelSceneIndex = 2;

Quat Blend(Quat a, Quat b, float t) {
  // The shorter way round, then normalised: poses a tenth of a second apart
  // turn little, where this is as good as a slerp.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // b and -b are the same rotation, so the sign can be turned to make the blend take the shorter
  // arc.
  const float s = dot < 0 ? -1.0f : 1.0f;
  Quat q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t, a.w + (s * b.w - a.w) * t};
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A length of 0 cannot be normalised; a is returned instead.
  return n > 0 ? Quat{q.x / n, q.y / n, q.z / n, q.w / n} : a;
}

}  // namespace

Ghost::Ghost(const Recorder& recorder, BestFn best, BuildFn build)
    : m_recorder(recorder), m_best(std::move(best)), m_build(std::move(build)) {}

void Ghost::Install(Engine& engine) {
  m_engine = &engine;
  engine.AddObserver(this);
  engine.AddFrameSystem(this, FramePhase::AfterUpdate);
}

bool Ghost::Off() const { return m_engine->Prefs().GetInt(kGhostOffKey) == 1; }

void Ghost::Flip() {
  if (!m_engine) return;
  const bool off = !Off();
  m_engine->Prefs().SetInt(kGhostOffKey, off ? 1 : 0);
  // Takes effect at once, by the same rule as FrameStep: the ghost stays hidden until the bus has
  // taken a step.
  if (m_object.IsAlive()) m_object.SetActive(!off && m_recorder.Current().inputs.size() > 0);
}

// The old run and object are let go for every scene, before the checks, so a scene without a ghost
// keeps nothing from the last one.
void Ghost::OnSceneLoaded(int buildIndex, std::string_view) {
  m_run.reset();
  m_object = {};
  if (buildIndex != kLevelSceneIndex || !m_best) return;
  PrefsStore& prefs = m_engine->Prefs();
  std::optional<Replay> best = m_best(prefs.GetInt(prefs::kCurrentModeQZ), prefs.GetInt(prefs::kSelectedLevel));
  // One pose gives no stretch to drive along, and Done counts on size() - 1 being at least 1.
  if (!best || best->poses.size() < 2) return;
  m_run = std::move(best);
  m_object = m_engine->CreateObject("Ghost");
  if (m_build) m_build(*m_engine, m_object, m_run->bus);
  // See-through, casting no shadow: its own materials, so the real buses'
  // are untouched.
  for (MeshRenderer* r : m_object.GetComponentsInChildren<MeshRenderer>(/*includeInactive=*/true)) {
    auto material = std::make_shared<Material>(*r->material);
    material->color.a = kGhostAlpha;
    r->material = std::move(material);
    r->castShadows = false;
  }
  m_object.SetActive(false);
}

bool Ghost::Done() const {
  if (!m_run || !m_recorder.Recording()) return true;
  // Eleven poses span ten stretches of 6 steps, so the ghost is done once the player has taken 60.
  return m_recorder.Current().inputs.size() >= (m_run->poses.size() - 1) * kStepsPerPose;
}

// Step 15 gives k = 2 and t = 3/6, halfway between poses 2 and 3. From the last pose on there is
// nothing to blend towards, so that pose is held.
std::optional<Pose> Ghost::PoseAt(size_t step) const {
  if (!m_run || m_run->poses.empty()) return std::nullopt;
  const std::vector<Pose>& poses = m_run->poses;
  const size_t k = step / kStepsPerPose;
  if (k + 1 >= poses.size()) return poses.back();
  const float t = float(step % kStepsPerPose) / float(kStepsPerPose);
  const Pose& a = poses[k];
  const Pose& b = poses[k + 1];
  return Pose{a.position + (b.position - a.position) * t, Blend(a.rotation, b.rotation, t)};
}

void Ghost::FrameStep(float, float) {
  if (!m_object.IsAlive() || !m_run) return;
  const size_t step = m_recorder.Current().inputs.size();
  // Hidden until the player's bus is in play, and while turned off.
  const bool show = step > 0 && !Off();
  if (m_object.ActiveSelf() != show) m_object.SetActive(show);
  if (!show) return;
  if (std::optional<Pose> pose = PoseAt(step)) m_object.SetPositionAndRotation(pose->position, pose->rotation);
  // As large as the player's bus (parking levels draw it smaller).
  if (const VehicleRegistry* registry = m_engine->Service<VehicleRegistry>())
    if (auto* bus = dynamic_cast<VehicleDrive*>(registry->Current())) m_object.SetLocalScale(bus->Object().LocalScale());
}

}  // namespace fs::replay
