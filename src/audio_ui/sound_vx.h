#pragma once
// SOUND_VX: the one sound manager. It plays every short sound of the game
// (clicks, horn, success, failure, checkpoint) as one-shots on the audio
// source of its own object, and holds the two background-music sources that a
// level start switches. Persistent: the first one created or found lives for
// the run; later copies destroy themselves when created. Muting is done with
// the listener volume by others; the manager has no volume of its own.

#include "platform/engine/audio_source.h"
#include "platform/engine/component.h"

class SOUND_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "SOUND_VX"; }

  // Scene settings.
  fs::Ref<fs::AudioSource> VX_backgroundLoop;
  fs::Ref<fs::AudioSource> VX_backgroundLoop1;
  fs::AudioClipPtr VX_buttonClick;
  fs::AudioClipPtr VX_Horn;
  fs::AudioClipPtr VX_failure;
  fs::AudioClipPtr cpsound;
  fs::AudioClipPtr VX_success;
  // An addition of ours: the parking sensor's pip (ParkingSensor_VX).
  fs::AudioClipPtr VX_sensorBeep;
  bool IsSoundOn = false;  // kept for the scenes; nothing reads it

  // The manager, looked up in the loaded scenes on first use. When there is
  // none anywhere, a silent stand-in answers (not kept, so a manager that a
  // later scene brings is still found).
  static SOUND_VX* Instance();

  void Awake() override;

  void PlayButtonClickSound_VX();
  void PlayHorn_VX();
  void PlaySuccess_VX();
  void PlayFailure_VX();
  // Plays without checking the clip, as the checkpoint sound always has one.
  void Playcpsound_VX();
  void PlayParkingSensor_VX();
  // Stops every short sound of the manager's source, when a success clip is set.
  void StopSuccess();

 private:
  void PlayOnce(const fs::AudioClipPtr& clip);
};
