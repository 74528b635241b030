// Every device in the game's own window on a private Xvfb server, through
// the input script of `farestage --input`: fingers queued as SDL touch
// events drive the bus in each control scheme as the keyboard does, with a
// thumb on the pedal and the other steering at the same time; SDL's virtual
// game controller steers, brakes, is unplugged and plugged in again, and
// moves through the menus; a key and a pad button set up on the controls
// screen drive after a restart; an accelerometer reading tilts. Where the
// pads lie is taken from the level scene built headless in this process.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_services.h"
#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/ui/scene_ui.h"
#include "support/xvfb_session.h"

namespace {

namespace stdfs = std::filesystem;
using fs::testing::ChildResult;

// Fractions of the window of the middle of each pad (canvas 1280 x 720).
std::map<std::string, fs::Vec2> PadCentres() {
  fs::app::ServiceOptions options;
  fs::app::GameServices services(options);
  fs::ManualClock clock;
  auto engine = std::make_unique<fs::Engine>(clock);
  services.Install(*engine);
  EXPECT_TRUE(services.RegisterScenes(*engine));
  engine->Prefs().SetString("IsPrivacyAccepted", "Yes");
  engine->Prefs().SetInt("CurrentModeQZ", 1);
  engine->Prefs().SetInt("SelectedLevel", 3);
  engine->LoadSceneNow(0);
  fs::app::StartAtScene(*engine, 2);
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1.0 / 60.0);
    engine->Frame();
  }
  std::map<std::string, fs::Vec2> out;
  for (const char* name : {"Accelerate", "Brake", "SteerRight", "SteeringWheel"}) {
    fs::SceneObject o = engine->FindIncludingHidden(name);
    EXPECT_TRUE(o.IsAlive()) << "the level has no " << name;
    fs::Rect r = fs::CanvasRectOf(o);
    out[name] = {(r.x + r.width / 2) / 1280.0f, (r.y + r.height / 2) / 720.0f};
    if (std::string(name) == "SteeringWheel") out["WheelRadius"] = {r.width / 2 / 1280.0f, r.height / 2 / 720.0f};
  }
  return out;
}

struct Report {
  int frame = 0;
  float steer = 0, throttle = 0, brake = 0, speed = 0, wheel = 0;
  bool bus = false;
  std::string focus;
};

std::map<int, Report> Reports(const std::string& out) {
  std::map<int, Report> reports;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Report r;
    int scheme = 0, bus = 0;
    char scene[64] = {}, focus[64] = {};
    if (std::sscanf(line.c_str(),
                    "input_report frame=%d scene=%63s scheme=%d bus=%d steer=%f throttle=%f brake=%f speed=%f "
                    "wheel=%f handbrake=%*d focus=%63s",
                    &r.frame, scene, &scheme, &bus, &r.steer, &r.throttle, &r.brake, &r.speed, &r.wheel, focus) == 10) {
      r.bus = bus == 1;
      r.focus = focus;
      reports[r.frame] = r;
    }
  }
  return reports;
}

class InputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = fs::testing::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(m_server.Start(xvfb)) << "no Xvfb display could be started";
    m_dir = stdfs::temp_directory_path() / ("input_window_test_" + std::to_string(getpid()));
    stdfs::create_directories(m_dir);
  }
  void TearDown() override {
    m_server.Stop();
    std::error_code ec;
    stdfs::remove_all(m_dir, ec);
  }

  // Saves for city level 3 (or another) in the given scheme.
  stdfs::path Saves(int scheme, int mode = 1, int level = 3) {
    stdfs::path saves = m_dir / ("saves" + std::to_string(scheme) + "_" + std::to_string(mode) + ".sqlite");
    stdfs::path setup = m_dir / "setup.scn";
    std::ofstream(setup) << "prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ " << mode
                         << "\nprefs int SelectedLevel " << level << "\nprefs int Control " << scheme << "\nquit\n";
    ChildResult made = m_server.Run({FARESTAGE_PATH, "--headless", "--prefs", saves, "--script", setup});
    EXPECT_EQ(made.exitCode, 0) << made.out;
    return saves;
  }

  // The game in `scene` (1 the menu, 2 the level) on `saves`, played with
  // the input script; in the level the instruction is dismissed at frame 60
  // and the bus is in play by 700, in the menu the main panel is up by 720.
  ChildResult Run(const stdfs::path& saves, int scene, const std::string& input, int frames) {
    stdfs::path script = m_dir / "input.txt";
    std::ofstream(script) << input;
    std::vector<std::string> args = {FARESTAGE_PATH, "--prefs", saves, "--start-scene", std::to_string(scene),
                                     "--fixed-step", "--size", "640x360", "--screenshot", m_dir / "shot.png",
                                     "--frames", std::to_string(frames), "--input", script,
                                     // Only what the game read is checked, not the picture.
                                     "--draw-from", std::to_string(frames)};
    if (scene == 2) {
      args.push_back("--press");
      args.push_back("StoryLineBtn@60");
    }
    return m_server.Run(args);
  }

  ChildResult Play(int scheme, const std::string& input, int frames) { return Run(Saves(scheme), 2, input, frames); }

  fs::testing::XvfbSession m_server;
  stdfs::path m_dir;
};

std::string Finger(int frame, const char* action, int id, fs::Vec2 at) {
  return std::to_string(frame) + " finger " + action + " " + std::to_string(id) + " " + std::to_string(at.x) + " " +
         std::to_string(at.y) + "\n";
}

// Each scheme: one thumb holds Go while the other steers right (the steering
// buttons, a quarter turn of the wheel dragged round its centre, or the
// tilt's mouse stand-in), then the keyboard does the same with Up and Right.
TEST_F(InputWindowTest, FingersDriveEachSchemeAsTheKeyboardDoes) {
  const std::map<std::string, fs::Vec2> pads = PadCentres();
  const fs::Vec2 go = pads.at("Accelerate"), wheel = pads.at("SteeringWheel"), radius = pads.at("WheelRadius");
  auto onWheel = [&](float dx, float dy) { return fs::Vec2{wheel.x + dx * radius.x * 0.8f, wheel.y + dy * radius.y * 0.8f}; };
  const struct {
    const char* what;
    int scheme;
    std::string steer;  // from frame 720
    float touchSteer;   // what the bus obeys while the fingers are down
  } cases[] = {
      {"buttons", 0, Finger(720, "down", 2, pads.at("SteerRight")), 1.0f},
      // Twelve o'clock to three o'clock: 90 of the wheel's 450 degrees.
      {"wheel", 2,
       Finger(720, "down", 2, onWheel(0, -1)) + Finger(725, "move", 2, onWheel(0.7f, -0.7f)) +
           Finger(730, "move", 2, onWheel(1, 0)),
       0.2f},
      // The tilt's stand-in without a sensor: the mouse at 90 % of the width.
      {"tilt", 1, "720 mouse move 0.9 0.5\n", (0.8f - 0.05f) / 0.95f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = "719 report\n" + Finger(720, "down", 1, go) + c.steer +
                              "780 report\n" + Finger(790, "up", 1, go) + Finger(790, "up", 2, onWheel(1, 0)) +
                              "799 report\n800 key down Up\n800 key down Right\n860 report\n";
    ChildResult run = Play(c.scheme, input, 861);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::map<int, Report> r = Reports(run.out);
    ASSERT_EQ(r.size(), 4u) << run.out;
    ASSERT_TRUE(r[719].bus) << "the bus was not in play:\n" << run.out;
    EXPECT_FLOAT_EQ(r[719].throttle, 0);
    EXPECT_FLOAT_EQ(r[780].throttle, 1) << "the Go pad under the first finger";
    EXPECT_NEAR(r[780].steer, c.touchSteer, 0.02f) << "the second finger's steering";
    EXPECT_GT(r[780].speed, r[719].speed + 1) << "the bus did not move off";
    EXPECT_FLOAT_EQ(r[799].throttle, 0) << "a lifted finger still holds Go";
    EXPECT_FLOAT_EQ(r[860].throttle, 1);
    EXPECT_FLOAT_EQ(r[860].steer, 1);
    EXPECT_GT(r[860].speed, r[799].speed + 1) << "the keyboard did not drive";
    if (c.scheme == 2) {
      EXPECT_NEAR(r[780].wheel, 90, 2) << "the wheel's angle";
    }
  }
}

// A finger on the brake slid off it lets go; slid onto Go it drives.
TEST_F(InputWindowTest, APedalFollowsTheFingerOnAndOff) {
  const std::map<std::string, fs::Vec2> pads = PadCentres();
  const std::string input = Finger(720, "down", 1, pads.at("Brake")) + "740 report\n" +
                            Finger(745, "move", 1, pads.at("Accelerate")) + "800 report\n" +
                            Finger(805, "move", 1, {0.6f, 0.3f}) + "830 report\n";
  ChildResult run = Play(0, input, 831);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<int, Report> r = Reports(run.out);
  ASSERT_EQ(r.size(), 3u) << run.out;
  EXPECT_TRUE(r[740].bus);
  EXPECT_FLOAT_EQ(r[740].throttle, -1) << "the brake pad under the finger";
  EXPECT_FLOAT_EQ(r[800].throttle, 1) << "slid onto Go";
  EXPECT_GT(r[800].speed, 1);
  EXPECT_FLOAT_EQ(r[830].throttle, 0) << "slid off onto the road";
}

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + " pad button " + button + " down\n" + std::to_string(frame + 1) + " pad button " +
         button + " up\n";
}

// The virtual pad steers with the stick (past its dead zone), drives with
// the trigger and brakes with B; unplugged it drives no more, and plugged in
// again it drives at once.
TEST_F(InputWindowTest, AVirtualPadSteersBrakesAndIsHotPlugged) {
  const std::string input =
      "10 pad attach\n719 report\n"
      "720 pad axis righttrigger 1\n720 pad axis leftx 0.6\n780 report\n"
      "790 pad axis righttrigger 0\n790 pad axis leftx 0\n790 pad button b down\n830 report\n"
      "831 pad button b up\n832 pad axis righttrigger 1\n835 pad detach\n840 report\n"
      "850 pad attach\n855 pad axis righttrigger 1\n890 report\n";
  ChildResult run = Play(0, input, 891);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<int, Report> r = Reports(run.out);
  ASSERT_EQ(r.size(), 5u) << run.out;
  ASSERT_TRUE(r[719].bus) << run.out;
  EXPECT_FLOAT_EQ(r[780].throttle, 1);
  EXPECT_NEAR(r[780].steer, (0.6f - 0.15f) / 0.85f, 0.01f) << "the stick past the dead zone of 15 %";
  EXPECT_GT(r[780].speed, 1);
  EXPECT_FLOAT_EQ(r[830].brake, 1);
  EXPECT_FLOAT_EQ(r[840].throttle, 0) << "an unplugged pad still drives";
  EXPECT_FLOAT_EQ(r[890].throttle, 1) << "the pad plugged in again does not drive";
}

// With the pad alone: the first push shows the focus on Play, A opens the
// mode panel, and the focus moves on to its buttons.
TEST_F(InputWindowTest, AVirtualPadMovesThroughTheMenus) {
  // The mode panel comes with a mode in focus, without a press; right moves
  // to the next mode.
  const std::string input = "10 pad attach\n" + Press(740, "dpdown") + "745 report\n" + Press(750, "a") +
                            "895 report\n" + Press(900, "dpright") + "905 report\n";
  ChildResult run = Run(Saves(0), 1, input, 906);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<int, Report> r = Reports(run.out);
  ASSERT_EQ(r.size(), 3u) << run.out;
  EXPECT_EQ(r[745].focus, "PlayBtn");
  EXPECT_NE(r[895].focus.find("ModeBtn"), std::string::npos) << "the mode panel's buttons: " << r[895].focus;
  EXPECT_NE(r[905].focus.find("ModeBtn"), std::string::npos) << "the mode panel's buttons: " << r[905].focus;
  EXPECT_NE(r[905].focus, r[895].focus);
}

// Escape goes back one screen at a time and closes the quit box it opens
// from the title screen; with the keys in use each screen starts with its
// main choice in focus (staying, in the quit box).
TEST_F(InputWindowTest, EscapeGoesBackOnEveryMenuScreen) {
  auto key = [](int frame, const char* name) {
    return std::to_string(frame) + " key down " + name + "\n" + std::to_string(frame + 1) + " key up " + name + "\n";
  };
  const std::string input = key(740, "Down") + "745 report\n" + key(750, "Return") + "900 report\n" +
                            key(910, "Escape") + "920 report\n" + key(930, "Escape") + "940 report\n" +
                            key(950, "Escape") + "960 report\n";
  ChildResult run = Run(Saves(0), 1, input, 961);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<int, Report> r = Reports(run.out);
  ASSERT_EQ(r.size(), 5u) << run.out;
  EXPECT_EQ(r[745].focus, "PlayBtn");
  EXPECT_NE(r[900].focus.find("ModeBtn"), std::string::npos) << "on the mode panel: " << r[900].focus;
  EXPECT_EQ(r[920].focus, "PlayBtn") << "back on the title screen";
  EXPECT_EQ(r[940].focus, "QuitNoBtn") << "the quit box asks first";
  EXPECT_EQ(r[960].focus, "PlayBtn") << "the quit box closed";
}

// On the controls screen a key and a pad button are set up, the pad one with
// the pad alone; after a restart the level drives with them and no longer
// with the inputs they replaced.
TEST_F(InputWindowTest, RemappedKeysAndPadButtonsDriveAfterARestart) {
  stdfs::path saves = Saves(0);
  // Accelerate: I instead of Up and W. Brake on the pad: Y, chosen by moving
  // the focus from where it starts on the screen (the top of the table,
  // Accelerate's key) down to Brake's key, across to its pad button and
  // pressing A.
  const std::string setup = "10 pad attach\n740 press SettingsBtn\n800 press ControlsBtn\n"
                            "840 press AccelerateKeyBtn\n850 key down I\n852 key up I\n860 report\n" +
                            Press(870, "dpdown") + "873 report\n" + Press(875, "dpdown") + Press(878, "dpdown") +
                            Press(881, "dpdown") + Press(884, "dpdown") + "887 report\n" + Press(890, "dpright") +
                            "893 report\n" + Press(896, "a") + Press(902, "y") + "910 report\n";
  ChildResult menu = Run(saves, 1, setup, 911);
  ASSERT_EQ(menu.exitCode, 0) << menu.out;
  std::map<int, Report> m = Reports(menu.out);
  ASSERT_EQ(m.size(), 5u) << menu.out;
  EXPECT_EQ(m[873].focus, "AccelerateKeyBtn");
  EXPECT_EQ(m[887].focus, "BrakeKeyBtn");
  EXPECT_EQ(m[893].focus, "BrakePadBtn");
  EXPECT_EQ(m[910].focus, "BrakePadBtn") << "the focus stays where the binding was made";

  const std::string drive = "10 pad attach\n720 key down Up\n740 report\n741 key up Up\n745 key down I\n770 report\n"
                            "771 key up I\n772 pad button y down\n800 report\n";
  ChildResult level = Run(saves, 2, drive, 801);
  ASSERT_EQ(level.exitCode, 0) << level.out;
  std::map<int, Report> r = Reports(level.out);
  ASSERT_EQ(r.size(), 3u) << level.out;
  ASSERT_TRUE(r[740].bus) << level.out;
  EXPECT_FLOAT_EQ(r[740].throttle, 0) << "Up still drives";
  EXPECT_FLOAT_EQ(r[770].throttle, 1) << "I does not drive";
  EXPECT_FLOAT_EQ(r[800].brake, 1) << "the pad's Y does not brake";
}

// The tilt scheme with a motion sensor: the pad's accelerometer tipped 30
// degrees right turns to the lock, 10 degrees a third of the way (less the
// dead zone), and level again straight on.
TEST_F(InputWindowTest, AnAccelerometerReadingTilts) {
  const std::string input =
      "10 pad attach\n715 pad accel 0 9.81 0\n719 report\n720 pad axis righttrigger 1\n"
      "725 pad accel -4.905 8.496 0\n780 report\n785 pad accel -1.7035 9.661 0\n840 report\n"
      "845 pad accel 0 9.81 0\n900 report\n";
  ChildResult run = Play(1, input, 901);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<int, Report> r = Reports(run.out);
  ASSERT_EQ(r.size(), 4u) << run.out;
  ASSERT_TRUE(r[719].bus) << run.out;
  EXPECT_NEAR(r[719].steer, 0, 0.01f);
  EXPECT_NEAR(r[780].steer, 1, 0.01f);
  EXPECT_NEAR(r[840].steer, (10.0f / 30.0f - 0.05f) / 0.95f, 0.01f);
  EXPECT_NEAR(r[900].steer, 0, 0.01f);
}

// Parking level 1 left standing runs out of time: the failed level rumbles
// the pad, and nothing rumbles it before.
TEST_F(InputWindowTest, AFailedLevelRumblesThePad) {
  ChildResult run = Run(Saves(0, 2, 1), 2, "10 pad attach\n700 report\n", 1850);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_TRUE(Reports(run.out)[700].bus) << run.out;
  int frame = 0;
  unsigned low = 0, high = 0;
  const std::size_t at = run.out.find("pad_rumble ");
  ASSERT_NE(at, std::string::npos) << "no rumble:\n" << run.out;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at, "pad_rumble frame=%d low=%u high=%u", &frame, &low, &high), 3);
  EXPECT_GT(low, 0u);
  EXPECT_GT(high, 0u);
  // The 20 s clock starts only after the intro and the countdown.
  EXPECT_GT(frame, 1500) << "a rumble while the level was still being played";
}

}  // namespace
