#include "audio_ui/sound_vx.h"

#include "platform/engine/engine.h"
#include "state/access_points.h"

SOUND_VX* SOUND_VX::Instance() {
  if (SOUND_VX* live = shared::LivePersistent<SOUND_VX>()) return live;
  fs::Engine& engine = fs::Engine::Current();
  if (SOUND_VX* found = engine.FindObjectOfType<SOUND_VX>(/*includeHidden=*/true)) {
    engine.SetInstance(std::static_pointer_cast<SOUND_VX>(found->shared_from_this()));
    engine.MarkPersistent(found->Object());
    return found;
  }
  // A detached manager: no object, no clips, so every call does nothing. It
  // is made once and kept: a caller may still hold the one it got last time.
  static thread_local std::shared_ptr<SOUND_VX> silent = std::make_shared<SOUND_VX>();
  return silent.get();
}

void SOUND_VX::Awake() { shared::ClaimPersistent(*this); }

void SOUND_VX::PlayOnce(const fs::AudioClipPtr& clip) {
  if (!IsAlive()) return;
  if (auto* source = Object().GetComponent<fs::AudioSource>()) source->PlayOneShot(clip);
}

void SOUND_VX::PlayButtonClickSound_VX() {
  if (VX_buttonClick) PlayOnce(VX_buttonClick);
}
void SOUND_VX::PlayHorn_VX() {
  if (VX_Horn) PlayOnce(VX_Horn);
}
void SOUND_VX::PlaySuccess_VX() {
  if (VX_success) PlayOnce(VX_success);
}
void SOUND_VX::PlayFailure_VX() {
  if (VX_failure) PlayOnce(VX_failure);
}
void SOUND_VX::Playcpsound_VX() { PlayOnce(cpsound); }
void SOUND_VX::PlayParkingSensor_VX() {
  if (VX_sensorBeep) PlayOnce(VX_sensorBeep);
}

void SOUND_VX::StopSuccess() {
  if (!VX_success || !IsAlive()) return;
  if (auto* source = Object().GetComponent<fs::AudioSource>()) source->Stop();
}
