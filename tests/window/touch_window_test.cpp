// Touch in the game's own window on a private Xvfb server: fingers queued
// as SDL touch events (the input script of `farestage --input`) drive the
// bus in each control scheme as the keyboard does, with a thumb on the
// pedal and the other steering at the same time. Where the pads lie is
// taken from the level scene built headless in this process.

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
};

std::map<int, Report> Reports(const std::string& out) {
  std::map<int, Report> reports;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Report r;
    int scheme = 0, bus = 0;
    if (std::sscanf(line.c_str(),
                    "input_report frame=%d scene=PlayScene scheme=%d bus=%d steer=%f throttle=%f brake=%f speed=%f "
                    "wheel=%f",
                    &r.frame, &scheme, &bus, &r.steer, &r.throttle, &r.brake, &r.speed, &r.wheel) == 8 &&
        bus == 1)
      reports[r.frame] = r;
  }
  return reports;
}

class TouchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = fs::testing::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(m_server.Start(xvfb)) << "no Xvfb display could be started";
    m_dir = stdfs::temp_directory_path() / ("touch_window_test_" + std::to_string(getpid()));
    stdfs::create_directories(m_dir);
  }
  void TearDown() override {
    m_server.Stop();
    std::error_code ec;
    stdfs::remove_all(m_dir, ec);
  }

  // City level 3 in the given scheme, played with the input script; the
  // instruction is dismissed at frame 60 and the bus is in play by 700.
  ChildResult Play(int scheme, const std::string& input, int frames) {
    stdfs::path saves = m_dir / ("saves" + std::to_string(scheme) + ".sqlite");
    stdfs::path setup = m_dir / "setup.scn";
    std::ofstream(setup) << "prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ 1\nprefs int SelectedLevel 3\n"
                            "prefs int Control "
                         << scheme << "\nquit\n";
    ChildResult made = m_server.Run({FARESTAGE_PATH, "--headless", "--prefs", saves, "--script", setup});
    EXPECT_EQ(made.exitCode, 0) << made.out;
    stdfs::path script = m_dir / "input.txt";
    std::ofstream(script) << input;
    return m_server.Run({FARESTAGE_PATH, "--prefs", saves, "--start-scene", "2", "--fixed-step", "--size", "640x360",
                         "--screenshot", m_dir / "shot.png", "--frames", std::to_string(frames), "--press",
                         "StoryLineBtn@60", "--input", script});
  }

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
TEST_F(TouchWindowTest, FingersDriveEachSchemeAsTheKeyboardDoes) {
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
    ASSERT_EQ(r.size(), 4u) << "the bus was not in play:\n" << run.out;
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
TEST_F(TouchWindowTest, APedalFollowsTheFingerOnAndOff) {
  const std::map<std::string, fs::Vec2> pads = PadCentres();
  const std::string input = Finger(720, "down", 1, pads.at("Brake")) + "740 report\n" +
                            Finger(745, "move", 1, pads.at("Accelerate")) + "800 report\n" +
                            Finger(805, "move", 1, {0.6f, 0.3f}) + "830 report\n";
  ChildResult run = Play(0, input, 831);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<int, Report> r = Reports(run.out);
  ASSERT_EQ(r.size(), 3u) << run.out;
  EXPECT_FLOAT_EQ(r[740].throttle, -1) << "the brake pad under the finger";
  EXPECT_FLOAT_EQ(r[800].throttle, 1) << "slid onto Go";
  EXPECT_GT(r[800].speed, 1);
  EXPECT_FLOAT_EQ(r[830].throttle, 0) << "slid off onto the road";
}

}  // namespace
