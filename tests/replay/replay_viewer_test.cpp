// Watching a replay: the pace follows the wall clock times the speed, a
// pause holds it, and going back simulates again from the start to the very
// same state.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/replay_viewer.h"
#include "platform/render/input_state.h"
#include "platform/ui/scene_ui.h"
#include "platform/ui/ui_icons.h"
#include "replay/bus_state.h"
#include "replay/record_support.h"

namespace fs::replay {
namespace {

// A viewer on a headless engine, as the window makes it.
struct Watching {
  // The services outlive the engine and the viewer, which the engine's
  // clock is.
  explicit Watching(const Replay& r, std::string otherBuild = "") : viewer(r, std::move(otherBuild)) {
    app::RegisterGameHandlers();
    app::ServiceOptions options;
    options.record = false;
    services = std::make_unique<app::GameServices>(options);
    engine = std::make_unique<Engine>(viewer.Clock());
    services->Install(*engine);
    services->Prefs().SetString(prefs::kIsPrivacyAccepted, "Yes");
    engine->GetScreen().width = 1280;
    engine->GetScreen().height = 720;
    services->RegisterScenes(*engine);
    engine->LoadSceneNow(0);
    engine->Frame();
    viewer.Begin(*engine, services->Controls());
  }
  ~Watching() { engine.reset(); }
  // What the window would draw now: the scene's UI with the viewer's over it.
  std::vector<UiElement> Drawn() {
    const SceneUi ui = CollectSceneUi(*engine);
    std::vector<UiElement> out = ui.elements;
    viewer.AddElements(*engine, ui, out, {1280, 720});
    return out;
  }
  // A click (press, then release) at the middle of the drawn element whose
  // text is `text`.
  void Click(const std::string& text) {
    std::vector<UiElement> drawn = Drawn();
    auto it = std::find_if(drawn.begin(), drawn.end(), [&](const UiElement& e) { return e.text == text; });
    ASSERT_NE(it, drawn.end()) << text;
    InputState in;
    in.mousePositionPx = {it->screenRect.x + it->screenRect.width / 2, it->screenRect.y + it->screenRect.height / 2};
    in.mouse.pressed[size_t(MouseButton::Left)] = true;
    viewer.Drive(*engine, in, 0);
    in.mouse.pressed.reset();
    in.mouse.released[size_t(MouseButton::Left)] = true;
    viewer.Drive(*engine, in, 0);
  }
  void Draw(double wallSeconds, Key pressed = Key::Unknown) {
    InputState in;
    if (pressed != Key::Unknown) in.keys.pressed[size_t(pressed)] = true;
    viewer.Drive(*engine, in, wallSeconds);
  }
  std::unique_ptr<app::GameServices> services;
  app::ReplayViewer viewer;
  std::unique_ptr<Engine> engine;
};

bool SamePose(const Pose& a, const Pose& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
         a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
         a.rotation.w == b.rotation.w;
}

TEST(ReplayViewer, PacesPausesAndGoesBackToTheSameMoment) {
  const std::vector<Replay> attempts = testing_support::RecordLevel(2, 3, testing_support::AutopilotWin(2, 3));
  ASSERT_EQ(attempts.size(), 1u);
  Watching w(attempts[0]);

  // Speed 4 (key 5): a wall second of drawn frames plays four seconds.
  w.Draw(0, Key::Num5);
  for (int i = 0; i < 60; ++i) w.Draw(1.0 / 60);
  EXPECT_NEAR(w.viewer.Driver().ElapsedSeconds(), 4.0, 0.05);
  w.Draw(0, Key::Space);
  const double held = w.viewer.Driver().ElapsedSeconds();
  for (int i = 0; i < 30; ++i) w.Draw(1.0 / 60);
  EXPECT_EQ(w.viewer.Driver().ElapsedSeconds(), held);

  // Straight on to 20 s, then back to 14 s (the bus in play since about
  // 9 s) and on to 20 s again.
  w.viewer.SeekTo(20);
  const std::optional<Pose> there = BusPose(*w.engine);
  const uint32_t frame = w.viewer.Driver().Frame();
  ASSERT_TRUE(there);
  w.viewer.SeekTo(14);
  EXPECT_LT(w.viewer.Driver().Frame(), frame);
  const std::optional<Pose> back = BusPose(*w.engine);
  ASSERT_TRUE(back);
  EXPECT_FALSE(SamePose(*back, *there));
  w.viewer.SeekTo(20);
  EXPECT_EQ(w.viewer.Driver().Frame(), frame);
  ASSERT_TRUE(BusPose(*w.engine));
  EXPECT_TRUE(SamePose(*BusPose(*w.engine), *there));

  // To the end: the same win as recorded, and no bus that differs.
  w.viewer.SeekTo(1e9);
  EXPECT_TRUE(w.viewer.Driver().Done());
  EXPECT_TRUE(w.viewer.Driver().Check().Matches(attempts[0]));
}

bool Shows(const std::vector<UiElement>& drawn, const std::string& text) {
  return std::any_of(drawn.begin(), drawn.end(), [&](const UiElement& e) { return e.text.starts_with(text); });
}

TEST(ReplayViewer, ShowsTheLevelWithoutItsButtonsAndItsOwnControlsWork) {
  const std::vector<Replay> attempts = testing_support::RecordLevel(2, 3, testing_support::AutopilotWin(2, 3));
  ASSERT_EQ(attempts.size(), 1u);
  Watching w(attempts[0]);
  // The bus in play: the level shows its clock and its buttons (the horn,
  // the pause, the pads).
  w.viewer.SeekTo(15);
  const SceneUi scene = CollectSceneUi(*w.engine);
  ASSERT_TRUE(std::any_of(scene.elements.begin(), scene.elements.end(),
                          [](const UiElement& e) { return e.kind == UiElement::Kind::Button; }));
  ASSERT_TRUE(Shows(scene.elements, "Horn"));
  ASSERT_TRUE(Shows(scene.elements, std::string(icons::kSteerLeft)));
  const SceneObject clock = w.engine->Find("VX_Timetext");
  ASSERT_TRUE(clock);

  // The viewer draws none of them, keeps the clock, and adds its own.
  const std::vector<UiElement> drawn = w.Drawn();
  for (const UiElement& e : drawn) {
    EXPECT_TRUE(e.object == ObjectId{} || e.kind != UiElement::Kind::Button) << e.text;
    EXPECT_NE(e.text, "Horn");
    EXPECT_NE(e.text, std::string(icons::kSteerLeft));
  }
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const UiElement& e) { return e.object == clock.Id(); }));
  EXPECT_TRUE(Shows(drawn, "Replay: Parking, level 3"));
  EXPECT_TRUE(Shows(drawn, "0:15.0 / "));

  // Its buttons do what the keys do.
  w.Click(std::string(icons::kPause));
  EXPECT_TRUE(w.viewer.Paused());
  EXPECT_TRUE(Shows(w.Drawn(), std::string(icons::kRight)));
  w.Click(std::string(icons::kRight));
  EXPECT_FALSE(w.viewer.Paused());
  w.Click("Faster");
  EXPECT_EQ(w.viewer.Speed(), 2.0);
  w.Click("Slower");
  w.Click("Slower");
  EXPECT_EQ(w.viewer.Speed(), 0.5);
  w.Click("Free camera");
  EXPECT_TRUE(w.viewer.FreeCamera());
  w.Click("-5 s");
  EXPECT_NEAR(w.viewer.Driver().ElapsedSeconds(), 10.0, 0.05);
  w.Click("Restart");
  EXPECT_EQ(w.viewer.Driver().Frame(), 0u);

  // At the end: how it came out, and play watches it again.
  w.viewer.SeekTo(1e9);
  EXPECT_TRUE(Shows(w.Drawn(), "Won, as recorded"));
  w.Click(std::string(icons::kRight));
  EXPECT_EQ(w.viewer.Driver().Frame(), 0u);
  EXPECT_FALSE(w.viewer.Paused());
}

TEST(ReplayViewer, AReplayOfAnotherBuildWaitsForThePlayer) {
  const std::vector<Replay> attempts =
      testing_support::RecordLevel(2, 3, "wait 2\ncall PlayerHandler_VX.OnclickStoryLine\nwait 3\n");
  ASSERT_EQ(attempts.size(), 1u);
  Watching w(attempts[0], "0.0.9+elsewhere");
  EXPECT_TRUE(w.viewer.Paused());
  for (int i = 0; i < 30; ++i) w.Draw(1.0 / 60);
  EXPECT_EQ(w.viewer.Driver().Frame(), 0u);
  w.Draw(0, Key::Enter);
  for (int i = 0; i < 30; ++i) w.Draw(1.0 / 60);
  EXPECT_FALSE(w.viewer.Paused());
  EXPECT_GT(w.viewer.Driver().Frame(), 20u);
}

}  // namespace
}  // namespace fs::replay
