#pragma once
// PrivacyCheck: the gate of the first scene. Every start of the game passes
// through it before the menu, and it is the only place that initialises the
// advertising SDK.
//
// Before its first frame it runs its start-up sequence: 1 s of real time,
// then (with CheckForInternet) a wait behind the ad manager's no-internet
// pop-up until the internet is reachable, then either the loading step or
// the consent panel when "IsPrivacyAccepted" is anything but "Yes". The
// loading step shows the loading panel, initialises the SDK without waiting
// for it, and loads build scene 1 after TimeToLoadNextScene real seconds.
// A developer start may name another scene to load (StartAtScene).

#include <string_view>

#include "platform/engine/engine.h"

class PrivacyCheck : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "PrivacyCheck"; }

  // Scene settings.
  fs::SceneObject PrivacyPanel;
  fs::SceneObject LoadingPanel;
  bool CheckForInternet = true;
  float TimeToLoadNextScene = 5.0f;

  void Start() override;

  void StartGame();
  // The accept button of PrivacyPanel. Only the first press counts: the SDK
  // is initialised and the menu loaded once.
  void AcceptPrivacyAndProceed();
  // The privacy-policy button: the ad manager's policy page.
  void ShowPrivacyPolicy();

  fs::Sequence StartUp();
  fs::Sequence LoadNextSceneCo();

  // A developer start (--start-scene): build scene `buildIndex` takes the
  // menu's place behind the gate. With the terms already accepted the gate
  // goes on at once, without its waits: it initialises the SDK and loads
  // that scene. Otherwise it asks for consent first, as on every start, and
  // loads that scene once the player accepts. Call before the first frame.
  void StartAtScene(int buildIndex);

 private:
  bool m_loading = false;
  int m_nextScene = 1;
};
