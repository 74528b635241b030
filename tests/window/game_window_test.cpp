// Runs the game itself in a window on a private Xvfb server, saves
// screenshots of the menu and of city level 3, and checks them for what a
// player must see there. Where a UI object lies is taken from the same
// scenes built headless in this process, stepped on the same fixed clock,
// so the checks follow the layout rather than restate it.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_services.h"
#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/render/render_frame.h"
#include "platform/ui/scene_ui.h"
#include "scenes/ui_kit.h"
#include "support/xvfb_session.h"

namespace {

namespace stdfs = std::filesystem;
using fs::testing::ChildResult;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kScale = float(kWidth) / 1280.0f;

// One run of the game: the scene to start in, an optional press of a shown
// button after some frames, and the frame the screenshot is taken after.
struct GameRun {
  int startScene = 1;
  int frames = 1;
  std::string pressObject;
  int pressFrame = 0;
  int mode = 1, level = 3;  // the level chosen in the saves
};

// The saves every run starts from: privacy accepted, city level 3 (unless
// the run says otherwise) chosen with the first bus.
void FillSaves(fs::PrefsStore& store, int qualitySetting, int mode = 1, int level = 3) {
  store.SetString("IsPrivacyAccepted", "Yes");
  store.SetInt("CurrentModeQZ", mode);
  store.SetInt("SelectedLevel", level);
  store.SetInt("SelectedVehicle", 0);
  store.SetInt("QualitySetting", qualitySetting);
}

// The canvas rects (1280x720 units) of the named objects, shown or not, and
// which of them are shown, after the run's frames headless.
struct Layout {
  std::map<std::string, fs::Rect> rects;
  std::set<std::string> shown;
  [[nodiscard]] fs::Rect At(const std::string& name) const {
    auto it = rects.find(name);
    return it == rects.end() ? fs::Rect{} : it->second;
  }
};

Layout LayoutAfter(const GameRun& run, const std::vector<std::string>& names) {
  fs::app::ServiceOptions options;
  fs::app::GameServices services(options);
  EXPECT_TRUE(services.DataError().empty()) << services.DataError();
  fs::ManualClock clock;
  auto engine = std::make_unique<fs::Engine>(clock);
  services.Install(*engine);
  EXPECT_TRUE(services.RegisterScenes(*engine));
  FillSaves(engine->Prefs(), 0, run.mode, run.level);
  engine->LoadSceneNow(0);
  engine->LoadScene(run.startScene);
  // The window's frame: the clock moves one fixed step, then the frame runs;
  // a press follows the frame it is counted after.
  for (int frame = 1; frame <= run.frames; ++frame) {
    clock.Advance(1.0 / 60.0);
    engine->Frame();
    if (frame == run.pressFrame) {
      auto* button = engine->Find(run.pressObject).GetComponent<fs::Button>();
      EXPECT_TRUE(button && button->Click()) << run.pressObject << " is not shown";
    }
  }
  Layout layout;
  for (const std::string& name : names) {
    fs::SceneObject o = engine->FindIncludingHidden(name);
    EXPECT_TRUE(o.IsAlive()) << "the scene has no " << name;
    layout.rects[name] = fs::CanvasRectOf(o);
    if (engine->Find(name).IsAlive()) layout.shown.insert(name);
  }
  engine.reset();
  return layout;
}

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  [[nodiscard]] const unsigned char* At(int x, int y) const {
    return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  }
  [[nodiscard]] std::size_t ColourCount() const {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < rgba.size(); i += 4) colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    return colours.size();
  }
};

Image LoadPng(const stdfs::path& path) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (data) {
    image.rgba.assign(data, data + std::size_t(image.width) * std::size_t(image.height) * 4);
    stbi_image_free(data);
  }
  return image;
}

bool Near(const unsigned char* px, fs::Color c, int tolerance = 4) {
  auto close = [&](unsigned char v, float f) { return std::abs(int(v) - int(std::lround(f * 255))) <= tolerance; };
  return close(px[0], c.r) && close(px[1], c.g) && close(px[2], c.b);
}

std::string Describe(const unsigned char* px) {
  return std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]);
}

// Pixels of a canvas rect, on the screenshot's scale, inset by a fraction of
// its size on each side (labels sit in the middle, outlines at the edges).
template <class Fn>
void ForEachPixel(const Image& image, fs::Rect r, float inset, Fn&& fn) {
  int x0 = int((r.x + r.width * inset) * kScale), x1 = int((r.x + r.width * (1 - inset)) * kScale);
  int y0 = int((r.y + r.height * inset) * kScale), y1 = int((r.y + r.height * (1 - inset)) * kScale);
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) fn(image.At(x, y));
}

// The corners of a button (inside, away from the label) are its colour.
void ExpectButtonCorners(const Image& image, const std::string& name, fs::Rect r, fs::Color colour) {
  for (auto [fx, fy] : {std::pair{0.06f, 0.12f}, {0.94f, 0.12f}, {0.06f, 0.88f}, {0.94f, 0.88f}}) {
    int x = int((r.x + r.width * fx) * kScale), y = int((r.y + r.height * fy) * kScale);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << name << " lies off screen";
    EXPECT_TRUE(Near(image.At(x, y), colour)) << name << " at (" << x << "," << y << ") is " << Describe(image.At(x, y));
  }
}

// How many pixels in the rect's middle differ from the colour: a label.
int LabelPixels(const Image& image, fs::Rect r, fs::Color background) {
  int n = 0;
  ForEachPixel(image, r, 0.25f, [&](const unsigned char* px) { n += !Near(px, background, 24); });
  return n;
}

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = fs::testing::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(m_server.Start(xvfb)) << "no Xvfb display could be started";
    m_dir = stdfs::temp_directory_path() / ("game_window_test_" + std::to_string(getpid()));
    stdfs::create_directories(m_dir);
  }
  void TearDown() override {
    m_server.Stop();
    std::error_code ec;
    stdfs::remove_all(m_dir, ec);
  }

  // Writes the saves through the game's own headless front end.
  stdfs::path MakeSaves(int qualitySetting, int mode = 1, int level = 3, int vehicle = 0) {
    stdfs::path saves = m_dir / ("saves" + std::to_string(qualitySetting) + "_" + std::to_string(mode) + "_" +
                                 std::to_string(level) + "_" + std::to_string(vehicle) + ".sqlite");
    stdfs::path script = m_dir / "setup.scn";
    std::ofstream(script) << "prefs text IsPrivacyAccepted Yes\n"
                             "prefs int CurrentModeQZ "
                          << mode << "\nprefs int SelectedLevel " << level
                          << "\n"
                          << "prefs int SelectedVehicle " << vehicle << "\nprefs int QualitySetting "
                          << qualitySetting << "\nquit\n";
    ChildResult setup = m_server.Run({FARESTAGE_PATH, "--headless", "--prefs", saves, "--script", script});
    EXPECT_EQ(setup.exitCode, 0) << setup.out;
    return saves;
  }

  ChildResult RunWindow(const GameRun& run, const stdfs::path& saves, const stdfs::path& shot,
                        std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {FARESTAGE_PATH, "--prefs", saves, "--start-scene", std::to_string(run.startScene),
                                     "--fixed-step", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "--screenshot", shot, "--frames", std::to_string(run.frames)};
    if (!run.pressObject.empty()) {
      args.push_back("--press");
      args.push_back(run.pressObject + "@" + std::to_string(run.pressFrame));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return m_server.Run(args);
  }

  Image Screenshot(const GameRun& run) {
    stdfs::path shot = m_dir / "shot.png";
    ChildResult result = RunWindow(run, MakeSaves(0, run.mode, run.level), shot);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    Image image = LoadPng(shot);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    return image;
  }

  fs::testing::XvfbSession m_server;
  stdfs::path m_dir;
};

TEST_F(GameWindowTest, MenuShowsTitleAndButtonsAfterItsOpeningScreen) {
  // The opening screen lasts 4 s; 5.5 s in, the main panel is up.
  const GameRun run{1, 330};
  Layout layout = LayoutAfter(run, {"PlayBtn", "SettingsBtn", "ExitBtn", "MenuTitle", "LoadingPanel", "CoinIcon"});
  ASSERT_TRUE(layout.shown.contains("PlayBtn"));
  ASSERT_FALSE(layout.shown.contains("LoadingPanel"));
  Image image = Screenshot(run);
  ASSERT_FALSE(image.rgba.empty());
  EXPECT_GT(image.ColourCount(), 200u) << "the menu looks blank or flat";

  ExpectButtonCorners(image, "PlayBtn", layout.At("PlayBtn"), scenes::colors::kGood);
  ExpectButtonCorners(image, "SettingsBtn", layout.At("SettingsBtn"), scenes::colors::kButtonAlt);
  ExpectButtonCorners(image, "ExitBtn", layout.At("ExitBtn"), scenes::colors::kBad);
  EXPECT_GT(LabelPixels(image, layout.At("PlayBtn"), scenes::colors::kGood), 20) << "the Play button has no label";
  // The white title is drawn over the 3D stage.
  int white = 0;
  ForEachPixel(image, layout.At("MenuTitle"), 0.1f, [&](const unsigned char* px) { white += Near(px, {1, 1, 1}, 8); });
  EXPECT_GT(white, 100) << "no title text";

  // The coin is a gold disc: gold in the middle, the bar's colour in the
  // corners of its square.
  const fs::Rect coin = layout.At("CoinIcon");
  auto pixel = [&](float fx, float fy) {
    return image.At(int((coin.x + coin.width * fx) * kScale), int((coin.y + coin.height * fy) * kScale));
  };
  EXPECT_TRUE(Near(pixel(0.55f, 0.6f), scenes::colors::kCoinFace, 12)) << Describe(pixel(0.55f, 0.6f));
  for (auto [fx, fy] : {std::pair{0.08f, 0.08f}, {0.92f, 0.08f}, {0.08f, 0.92f}, {0.92f, 0.92f}}) {
    const unsigned char* px = pixel(fx, fy);
    EXPECT_FALSE(Near(px, scenes::colors::kCoin, 40) || Near(px, scenes::colors::kCoinFace, 40))
        << "the coin is square: gold at " << fx << "," << fy;
  }
}

// The first scene's splash: the game's name over its logo, the yellow bus.
TEST_F(GameWindowTest, SplashShowsTheLogoUnderTheTitle) {
  const GameRun run{0, 20};
  Layout layout = LayoutAfter(run, {"Logo", "LogoBody", "Title"});
  ASSERT_TRUE(layout.shown.contains("Logo"));
  Image image = Screenshot(run);
  ASSERT_FALSE(image.rgba.empty());
  int yellow = 0, dark = 0, white = 0;
  ForEachPixel(image, layout.At("LogoBody"), 0.05f, [&](const unsigned char* px) {
    yellow += px[0] > 200 && px[1] > 160 && px[2] < 80;
    dark += px[0] < 60 && px[1] < 60 && px[2] < 80;  // windows and wheels
  });
  EXPECT_GT(yellow, 1500) << "no yellow bus body";
  EXPECT_GT(dark, 300) << "the bus has no windows or wheels";
  ForEachPixel(image, layout.At("Title"), 0.1f, [&](const unsigned char* px) { white += Near(px, {1, 1, 1}, 8); });
  EXPECT_GT(white, 100) << "no title text";
}

TEST_F(GameWindowTest, LevelWaitsOnItsInstructionPanel) {
  const GameRun run{2, 180};
  Layout layout = LayoutAfter(run, {"VXInstructionPanel", "VXLevelInstruction", "StoryLineBtn"});
  ASSERT_TRUE(layout.shown.contains("StoryLineBtn"));
  Image image = Screenshot(run);
  ASSERT_FALSE(image.rgba.empty());
  ExpectButtonCorners(image, "StoryLineBtn", layout.At("StoryLineBtn"), scenes::colors::kButton);
  EXPECT_GT(LabelPixels(image, layout.At("StoryLineBtn"), scenes::colors::kButton), 20);

  // The panel is dark and holds the instruction being typed out (light
  // text on its upper left).
  int dark = 0, total = 0, light = 0;
  fs::Rect panel = layout.At("VXInstructionPanel");
  ForEachPixel(image, panel, 0.02f, [&](const unsigned char* px) {
    ++total;
    dark += px[0] < 70 && px[1] < 70 && px[2] < 90;
  });
  EXPECT_GT(dark, total / 2) << "no instruction panel";
  ForEachPixel(image, layout.At("VXLevelInstruction"), 0,
               [&](const unsigned char* px) { light += px[0] > 180 && px[1] > 180 && px[2] > 180; });
  EXPECT_GT(light, 30) << "no instruction text";
}

// The impossible track's intro is a fly-over, not a still picture: 6 s
// apart the view over the track has changed across most of the screen, the
// dialogue box holds its text, and the mode shows no clock box.
TEST_F(GameWindowTest, ImpossibleIntroFliesOverTheTrackUnderItsDialogue) {
  GameRun early{2, 300, "StoryLineBtn", 60, 3, 1};
  GameRun late = early;
  late.frames = 660;
  Layout layout = LayoutAfter(early, {"DIALOUGEBOX", "DialogueText", "Timer"});
  ASSERT_TRUE(layout.shown.contains("DIALOUGEBOX")) << "the intro shows no dialogue";
  EXPECT_FALSE(layout.shown.contains("Timer")) << "a clock box in a mode without a clock";
  const Image first = Screenshot(early);
  const Image second = Screenshot(late);
  ASSERT_FALSE(first.rgba.empty());
  ASSERT_EQ(first.rgba.size(), second.rgba.size());

  // Above the dialogue box: the 3D view.
  const int viewBottom = int(layout.At("DIALOUGEBOX").y * kScale);
  int changed = 0, total = 0;
  for (int y = 0; y < viewBottom; ++y)
    for (int x = 0; x < first.width; ++x) {
      const unsigned char *a = first.At(x, y), *b = second.At(x, y);
      ++total;
      changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 40;
    }
  EXPECT_GT(changed, total / 5) << "the intro's view hardly moved: " << changed << " of " << total << " pixels";

  int dark = 0, boxTotal = 0, light = 0;
  ForEachPixel(second, layout.At("DIALOUGEBOX"), 0.03f, [&](const unsigned char* px) {
    ++boxTotal;
    dark += px[0] < 70 && px[1] < 70 && px[2] < 90;
  });
  EXPECT_GT(dark, boxTotal / 2) << "no dialogue box";
  ForEachPixel(second, layout.At("DialogueText"), 0.3f,
               [&](const unsigned char* px) { light += px[0] > 180 && px[1] > 180 && px[2] > 180; });
  EXPECT_GT(light, 30) << "the dialogue box has no text";
}

TEST_F(GameWindowTest, LevelInPlayShowsSkyRoadGroundAndTheDrivingPads) {
  // The instruction is dismissed at 1 s; the intro cutscene and the
  // countdown are over by 11.7 s and the bus stands on the road.
  const GameRun run{2, 700, "StoryLineBtn", 60};
  Layout layout = LayoutAfter(run, {"Accelerate", "Brake", "SteerLeft", "PauseBtn", "CanvasCBTn"});
  ASSERT_TRUE(layout.shown.contains("Accelerate")) << "the level is not in play after these frames";
  Image image = Screenshot(run);
  ASSERT_FALSE(image.rgba.empty());
  EXPECT_GT(image.ColourCount(), 500u) << "the 3D view looks flat";

  // One set of pads, in the level's own colours: nothing painted over them.
  ExpectButtonCorners(image, "Accelerate", layout.At("Accelerate"), scenes::colors::kGood);
  ExpectButtonCorners(image, "Brake", layout.At("Brake"), scenes::colors::kBad);
  ExpectButtonCorners(image, "SteerLeft", layout.At("SteerLeft"), scenes::colors::kButtonAlt);
  ExpectButtonCorners(image, "PauseBtn", layout.At("PauseBtn"), scenes::colors::kButton);

  // Sky along the top, road and grass below the horizon, no sky at the
  // bottom: the camera is behind the bus above the ground.
  auto countRow = [&](int y, auto&& pred) {
    int n = 0;
    for (int x = 0; x < image.width; ++x) n += pred(image.At(x, y));
    return n;
  };
  // The sky is a clear blue; a pale pavement lit by it is greyer (blue at
  // most ~50 above red), and the bus's lane runs beside one.
  auto sky = [](const unsigned char* px) { return px[2] > 200 && px[2] > px[0] + 60 && px[1] > 150; };
  auto road = [](const unsigned char* px) {
    return std::abs(px[0] - px[1]) < 14 && std::abs(px[1] - px[2]) < 14 && px[0] > 25 && px[0] < 110;
  };
  auto grass = [](const unsigned char* px) { return px[1] > px[0] + 25 && px[1] > px[2] + 25; };
  EXPECT_GT(countRow(int(image.height * 0.15), sky), 0) << "no sky above the horizon";
  EXPECT_EQ(countRow(image.height - 3, sky), 0) << "sky at the bottom edge";
  int roadPixels = 0, grassPixels = 0;
  for (int y = image.height / 2; y < image.height; y += 4) {
    roadPixels += countRow(y, road);
    grassPixels += countRow(y, grass);
  }
  EXPECT_GT(roadPixels, 500) << "no road below the horizon";
  EXPECT_GT(grassPixels, 200) << "no grass below the horizon";

  // Lane markings on the road near the camera, below the bus: white paint
  // with asphalt on both sides of it (a kerb or a pavement has the road on
  // one side only).
  auto paint = [](const unsigned char* px) { return px[0] > 200 && px[1] > 200 && px[2] > 195; };
  int painted = 0;
  for (int y = int(image.height * 0.75); y < int(image.height * 0.98); ++y)
    for (int x = int(image.width * 0.3); x < int(image.width * 0.7); ++x)
      painted += paint(image.At(x, y)) && road(image.At(x - 3, y)) && road(image.At(x + 3, y));
  EXPECT_GT(painted, 20) << "no lane markings on the road by the bus";

  // The bus's back, low in the middle of the view: its red rear lights, one
  // each side of the centre line, with the yellow livery between them.
  auto rearRed = [](const unsigned char* px) { return px[0] > 170 && px[1] < 50 && px[2] < 50; };
  auto livery = [](const unsigned char* px) { return px[0] > 180 && px[1] > 140 && px[2] < 60; };
  int redLeft = 0, redRight = 0, yellow = 0;
  for (int y = int(image.height * 0.5); y < int(image.height * 0.9); ++y) {
    for (int x = int(image.width * 0.35); x < int(image.width * 0.65); ++x) {
      const unsigned char* px = image.At(x, y);
      (x < image.width / 2 ? redLeft : redRight) += rearRed(px);
      yellow += livery(px);
    }
  }
  EXPECT_GT(redLeft, 6) << "no left rear light behind the bus";
  EXPECT_GT(redRight, 6) << "no right rear light behind the bus";
  EXPECT_GT(yellow, 300) << "the bus's back is not drawn in its livery";

  // The pause button shows its icon, two dark bars, not a pair of letters:
  // along its middle row, exactly two dark runs on the button's colour.
  const fs::Rect pause = layout.At("PauseBtn");
  const int row = int((pause.y + pause.height * 0.45f) * kScale);
  int runs = 0;
  bool inBar = false;
  for (int x = int(pause.x * kScale) + 2; x < int((pause.x + pause.width) * kScale) - 2; ++x) {
    const unsigned char* px = image.At(x, row);
    const bool bar = px[0] < 80 && px[1] < 80 && px[2] < 80;
    runs += bar && !inBar;
    inBar = bar;
  }
  EXPECT_EQ(runs, 2) << "the pause button does not show two bars";
}

// A new player's road from the menu to the level with the mouse, clicking
// each button where it is drawn: the coin reward in the garage leaves the
// loading banner up (as the garage's reward flow does), and GO must still
// take the click and start the level. Frames follow the headless timings of
// the same road with a wide margin; the run reports the scene it ends in.
TEST_F(GameWindowTest, GoInTheGarageTakesAClickAfterTheCoinRewardAndStartsTheLevel) {
  const std::vector<std::string> names = {"PlayBtn", "CityModeBtn", "L1", "RewardBtn", "WatchCoinsAdBtn",
                                          "NextButton_VX"};
  Layout layout = LayoutAfter(GameRun{1, 2}, names);
  auto at = [&](const std::string& name, int frame) {
    fs::Rect r = layout.At(name);
    return std::to_string(int((r.x + r.width / 2) * kScale)) + "," + std::to_string(int((r.y + r.height / 2) * kScale)) +
           "@" + std::to_string(frame);
  };
  // In the window the menu is up by frame 720; from a click, the mode panel
  // takes 90 frames, the city levels (interstitial and loading) 661, the
  // garage 330, the reward's offer 60, the reward and its pop-up 481, and
  // GO's interstitial and loading 691. Each click leaves 100 frames or more.
  const std::string clicks = at("PlayBtn", 800) + "+" + at("CityModeBtn", 950) + "+" + at("L1", 1750) + "+" +
                             at("RewardBtn", 2200) + "+" + at("WatchCoinsAdBtn", 2300) + "+" +
                             at("NextButton_VX", 2900);
  stdfs::path saves = MakeSaves(0);
  ChildResult result = RunWindow(GameRun{0, 3800}, saves, m_dir / "go.png", {"--click", clicks, "--profile", "100"});
  ASSERT_EQ(result.exitCode, 0) << result.out;
  std::size_t last = result.out.rfind("frame_ms=");
  ASSERT_NE(last, std::string::npos) << result.out;
  EXPECT_NE(result.out.find("scene=PlayScene", last), std::string::npos)
      << "the level did not start; the run ended in: " << result.out.substr(last);
  // The reward was paid: the clicks on +500 and Watch reached their buttons.
  stdfs::path check = m_dir / "coins.scn";
  std::ofstream(check) << "expect prefs Coins 500\nquit\n";
  ChildResult coins = m_server.Run({FARESTAGE_PATH, "--headless", "--prefs", saves, "--script", check});
  EXPECT_EQ(coins.exitCode, 0) << coins.out;
}

// The garage lights the tile of the bus on the turntable, owned or not:
// stepped on twice from the first bus, the third bus's tile is the light one
// and the first bus's the plain dark blue.
TEST_F(GameWindowTest, TheGarageLightsTheTileOfTheBusShown) {
  Layout layout = LayoutAfter(GameRun{1, 2}, {"SelBTn_VX0", "SelBTn_VX2"});
  stdfs::path input = m_dir / "garage.in";
  std::ofstream(input) << "300 press PlayBtn\n420 press CityModeBtn\n1100 press L1\n1500 press NextBusBtn\n"
                          "1520 press NextBusBtn\n";
  stdfs::path shot = m_dir / "garage.png";
  ChildResult result = RunWindow(GameRun{1, 1600}, MakeSaves(0), shot, {"--input", input, "--draw-from", "1590"});
  ASSERT_EQ(result.exitCode, 0) << result.out;
  Image image = LoadPng(shot);
  ASSERT_EQ(image.width, kWidth);
  // Inside each tile, clear of its number and of the lock and price.
  auto corner = [&](const std::string& name) {
    const fs::Rect r = layout.At(name);
    return image.At(int((r.x + r.width * 0.12f) * kScale), int((r.y + r.height * 0.3f) * kScale));
  };
  const unsigned char* lit = corner("SelBTn_VX2");
  const unsigned char* plain = corner("SelBTn_VX0");
  EXPECT_GT(std::min({lit[0], lit[1], lit[2]}), 170) << "the third tile is not lit: " << Describe(lit);
  EXPECT_LT(std::min({plain[0], plain[1], plain[2]}), 110) << "the first tile is lit too: " << Describe(plain);
}

// The road and the ground never share a plane (they flickered through each
// other, and from the parking intro's high camera the whole lane drew as
// grass), and no lit surface stripes itself with its own shadow. Down the
// middle of the screen runs the lane: seen from the intro camera and from
// behind the bus, at each quality that draws shadows, it is one unbroken
// stretch of road colour, lit or in shadow, without grass and without the
// light and dark bands of self-shadowing.
TEST_F(GameWindowTest, LanesDrawAsRoadWithoutFlickerOrStripes) {
  const struct {
    const char* what;
    int quality, mode, level, frames;
    float fromY, toY;  // the stretch of the centre column that shows the lane
  } cases[] = {
      {"parking 1 intro, high", 2, 2, 1, 150, 0.72f, 0.98f},
      {"parking 1 intro, medium", 1, 2, 1, 150, 0.72f, 0.98f},
      {"city 3 intro, high", 2, 1, 3, 150, 0.80f, 0.98f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::path shot = m_dir / "lane.png";
    ChildResult result =
        RunWindow(GameRun{2, c.frames, "StoryLineBtn", 60}, MakeSaves(c.quality, c.mode, c.level), shot);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    Image image = LoadPng(shot);
    ASSERT_EQ(image.width, kWidth);
    int grass = 0, bands = 0, samples = 0;
    int previous = -1;
    const int x = image.width / 2 - 20;
    for (int y = int(image.height * c.fromY); y < int(image.height * c.toY); ++y) {
      const unsigned char* px = image.At(x, y);
      ++samples;
      grass += px[1] > px[0] + 25 && px[1] > px[2] + 25;
      // Brightness steps between neighbouring rows: a smooth road has next
      // to none; acne stripes it every few rows.
      int luma = (px[0] * 3 + px[1] * 6 + px[2]) / 10;
      if (previous >= 0 && std::abs(luma - previous) > 12) ++bands;
      previous = luma;
    }
    EXPECT_EQ(grass, 0) << "grass drawn over the lane in " << grass << " of " << samples << " rows";
    EXPECT_LE(bands, 2) << "the lane is striped: " << bands << " brightness steps in " << samples << " rows";
  }
}

// Starting past the menu keeps the stored graphics setting: the window
// reports the quality level it draws with.
// A city level driven to its end by the autopilot in the window; the shot is
// taken 2 s into the end cutscene. The cutscene's camera must show the bus
// (the driven one's model is hidden then: the cutscene brings its own) in
// the street, not the inside of a house.
void ExpectEndCutsceneShowsTheBus(const Image& image) {
  ASSERT_FALSE(image.rgba.empty());
  auto sky = [](const unsigned char* px) { return px[2] > 200 && px[2] > px[0] + 40 && px[1] > 150; };
  auto road = [](const unsigned char* px) {
    return std::abs(px[0] - px[1]) < 14 && std::abs(px[1] - px[2]) < 14 && px[0] > 25 && px[0] < 110;
  };
  // Yellow: the first bus's livery, or city level 2's cutscene paint.
  auto livery = [](const unsigned char* px) { return px[0] > 180 && px[1] > 140 && px[2] + 80 < px[0]; };
  int skyPixels = 0, roadPixels = 0, yellow = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* px = image.At(x, y);
      if (y < image.height / 4) skyPixels += sky(px);
      if (y > image.height / 2) roadPixels += road(px);
      // The bus stands where the camera looks: the middle of the view.
      if (x > image.width / 4 && x < image.width * 3 / 4 && y > image.height / 4 && y < image.height * 3 / 4)
        yellow += livery(px);
    }
  }
  EXPECT_GT(skyPixels, 1000) << "no sky in the end cutscene: the camera looks at a wall";
  EXPECT_GT(roadPixels, 2000) << "no road in the end cutscene";
  EXPECT_GT(yellow, 300) << "no bus in the middle of the end cutscene";
}

// The countdown's GO! stands in the freshly built level scene until the
// level starts and hides it: the screenshot waits for it to show again at
// the end of the countdown, not for the first frame of the scene.
TEST_F(GameWindowTest, AScreenshotAfterAnObjectWaitsForItToShowOnceItsSceneStarted) {
  const stdfs::path shot = m_dir / "go.png";
  ChildResult result = RunWindow(GameRun{2, 3000, "StoryLineBtn", 60}, MakeSaves(0, 2, 1), shot,
                                 {"--screenshot-after", "GoS@0", "--draw-from", "shown"});
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const Image image = LoadPng(shot);
  ASSERT_EQ(image.width, kWidth);
  // The green GO! letters, 120 canvas units above the middle.
  int green = 0;
  ForEachPixel(image, fs::Rect{440, 160, 400, 160}, 0.0f,
               [&](const unsigned char* px) { green += Near(px, scenes::colors::kGood, 40); });
  EXPECT_GT(green, 400) << "no GO! in the picture";
}

class EndCutsceneWindowTest : public GameWindowTest {
 protected:
  Image EndCutsceneShot(int level) {
    const stdfs::path shot = m_dir / ("end" + std::to_string(level) + ".png");
    const std::string cutscene = "End_CutScene" + std::to_string(level);
    // At most about three times the level's drive: the run stops at the shot.
    ChildResult result = RunWindow(GameRun{2, 12000, "StoryLineBtn", 60}, MakeSaves(0, 1, level), shot,
                                   {"--autopilot", "--screenshot-after", cutscene + "@120", "--draw-from", "shown"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    return LoadPng(shot);
  }
};

// City level 2 shows its own cutscene bus where the camera looks.
TEST_F(EndCutsceneWindowTest, CityTwoShowsItsCutsceneBusInTheStreet) {
  ExpectEndCutsceneShowsTheBus(EndCutsceneShot(2));
}

// An ordinary end cutscene: the bus where it stopped, in the street.
TEST_F(EndCutsceneWindowTest, CityThreeShowsTheBusWhereItStopped) { ExpectEndCutsceneShowsTheBus(EndCutsceneShot(3)); }

// Backing into parking level 5's bay, the rear view shows at the top left
// with its guide lines (red, amber, green bars and the bus's width), and the
// main view never draws those lines on the ground.
TEST_F(GameWindowTest, ReversingShowsTheRearViewWithItsGuideLines) {
  const stdfs::path shot = m_dir / "rear.png";
  ChildResult result = RunWindow(GameRun{2, 6000, "StoryLineBtn", 60}, MakeSaves(2, 2, 5), shot,
                                 {"--autopilot", "--screenshot-after", "RearViewCam@30", "--draw-from", "shown"});
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const Image image = LoadPng(shot);
  ASSERT_EQ(image.width, kWidth);
  auto red = [](const unsigned char* px) { return px[0] > 200 && px[1] < 90 && px[2] < 90; };
  auto green = [](const unsigned char* px) { return px[1] > 200 && px[0] < 120 && px[2] < 120; };
  auto amber = [](const unsigned char* px) { return px[0] > 200 && px[1] > 140 && px[1] < 230 && px[2] < 90; };
  auto dark = [](const unsigned char* px) { return px[0] < 40 && px[1] < 40 && px[2] < 40; };
  const int x0 = int(0.015f * kWidth), x1 = int(0.315f * kWidth), y0 = int(0.03f * kHeight), y1 = int(0.30f * kHeight);
  int inRed = 0, inGreen = 0, inAmber = 0, outGreen = 0, frame = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* px = image.At(x, y);
      const bool inside = x > x0 + 2 && x < x1 - 2 && y > y0 + 2 && y < y1 - 2;
      if (inside) {
        inRed += red(px);
        inGreen += green(px);
        inAmber += amber(px);
      } else {
        outGreen += green(px);
      }
    }
  // The inset's dark frame along its left edge (a pixel or two either way,
  // as the edge rounds to the scene target's pixels).
  const int rows = (y1 - 3) - (y0 + 3);
  for (int y = y0 + 3; y < y1 - 3; ++y) {
    bool edge = false;
    for (int x = std::max(0, x0 - 3); x <= x0 + 1; ++x) edge = edge || dark(image.At(x, y));
    frame += edge;
  }
  EXPECT_GT(inRed, 10) << "no red stop bar in the rear view";
  EXPECT_GT(inGreen, 10) << "no green bar in the rear view";
  EXPECT_GT(inAmber, 20) << "no amber guide lines in the rear view";
  EXPECT_EQ(outGreen, 0) << "guide lines drawn outside the rear view";
  EXPECT_GE(frame, rows * 9 / 10) << "the rear view has no frame";
}

TEST_F(GameWindowTest, StartingInTheLevelHonoursTheStoredQuality) {
  const struct {
    int stored;
    int level;
  } cases[] = {{0, 1}, {2, 3}};
  for (const auto& c : cases) {
    ChildResult result =
        RunWindow(GameRun{2, 20}, MakeSaves(c.stored), m_dir / "q.png", {"--profile", "10"});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    int quality = 0;
    std::size_t at = result.out.find("quality=");
    ASSERT_NE(at, std::string::npos) << result.out;
    ASSERT_EQ(std::sscanf(result.out.c_str() + at, "quality=%d scene=PlayScene", &quality), 1);
    EXPECT_EQ(quality, c.level) << "stored setting " << c.stored;
  }
}

// Luma on a 0..255 scale.
int Luma(const unsigned char* px) { return (px[0] * 3 + px[1] * 6 + px[2]) / 10; }

// City level 9 is driven at night: a dark sky, and the bus's headlights
// light the road ahead of it, seen past its roof from the chase camera.
TEST_F(GameWindowTest, HeadlightsLightTheRoadAheadAtNight) {
  stdfs::path shot = m_dir / "night.png";
  ChildResult result = RunWindow(GameRun{2, 400, "StoryLineBtn", 60}, MakeSaves(0, 1, 9), shot);
  ASSERT_EQ(result.exitCode, 0) << result.out;
  Image image = LoadPng(shot);
  ASSERT_EQ(image.width, kWidth);
  // The night sky along the top, between the corner buttons.
  long sky = 0;
  int skyPixels = 0;
  for (int y = 2; y < int(image.height * 0.08); ++y)
    for (int x = int(image.width * 0.3); x < int(image.width * 0.7); ++x, ++skyPixels) sky += Luma(image.At(x, y));
  const int skyLuma = int(sky / std::max(1, skyPixels));
  EXPECT_LT(skyLuma, 40) << "the sky is not dark";
  // Down the middle of the view, from under the horizon to the bus's roof:
  // rows lit well above the dark in the lamps' warm white (the night's
  // road and the bus's roof are as blue as the moonlight).
  int lit = 0;
  for (int y = int(image.height * 0.3); y < int(image.height * 0.5); ++y) {
    const unsigned char* px = image.At(image.width / 2, y);
    lit += Luma(px) >= std::max(25, skyLuma * 5 / 2) && int(px[2]) - int(px[0]) < 22;
  }
  EXPECT_GE(lit, 6) << "no light on the road ahead of the bus";
}

// The bus's lamps as the player drives, seen from the chase camera in city
// level 3 (the bus stands at its start from frame 700): with the brake held
// and the left indicator just switched on, the brake lights are bright and
// the indicator's lamp is lit on the left of the bus's back; half a blink
// later, with the brake let go, both are dark. The blue city bus, so the
// amber stands out from its livery.
TEST_F(GameWindowTest, BusLampsShowBrakingAndTheIndicatorOnItsSide) {
  auto count = [&](const Image& image, auto&& pred, bool leftHalf) {
    int n = 0;
    // The bus's back, above the on-screen buttons.
    for (int y = int(image.height * 0.45); y < int(image.height * 0.85); ++y)
      for (int x = int(image.width * (leftHalf ? 0.3 : 0.5)); x < int(image.width * (leftHalf ? 0.5 : 0.7)); ++x)
        n += pred(image.At(x, y));
    return n;
  };
  auto shot = [&](int frames, const std::string& input) {
    stdfs::path file = m_dir / "lamps.png", script = m_dir / "lamps.in";
    std::ofstream(script) << input;
    ChildResult result = RunWindow(GameRun{2, frames, "StoryLineBtn", 60}, MakeSaves(0, 1, 3, 1), file,
                                   {"--input", script.string()});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    Image image = LoadPng(file);
    EXPECT_EQ(image.width, kWidth);
    return image;
  };
  // Lit brake lights are a light red; the tail lights beside them stay dark red.
  auto braking = [](const unsigned char* px) { return px[0] > 225 && px[1] > 35 && px[1] < 90 && px[2] < 80; };
  auto amber = [](const unsigned char* px) {
    return px[0] > 185 && px[1] > 110 && px[1] < 200 && px[2] < 80 && px[0] > px[2] + 120;
  };

  const Image on = shot(734, "720 key down Space\n720 press LIndicator\n");
  const Image off = shot(754, "720 press LIndicator\n");
  if (on.rgba.empty() || off.rgba.empty()) return;
  const int lit = count(on, braking, true) + count(on, braking, false);
  EXPECT_GT(lit, 15) << "the brake lights are not lit while braking";
  EXPECT_LE(count(off, braking, true) + count(off, braking, false), lit / 10)
      << "the brake lights are lit without braking";
  const int left = count(on, amber, true), right = count(on, amber, false);
  EXPECT_GT(left, 4) << "no amber lamp on the left of the bus";
  EXPECT_LE(right, left / 4) << "the left indicator lights the right side (" << right << " to " << left << ")";
  EXPECT_LE(count(off, amber, true), left / 4) << "the indicator does not blink";
}

// After dark the town's windows are lit from inside and the clouds are as
// dim as the night (city level 9); by day no window shows that lamplight
// (city level 3).
TEST_F(GameWindowTest, WindowsLightUpAtNightUnderDimClouds) {
  auto look = [&](int level, int& brightestSky) {
    stdfs::path file = m_dir / "town.png";
    ChildResult result = RunWindow(GameRun{2, 760, "StoryLineBtn", 60}, MakeSaves(0, 1, level), file);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    Image image = LoadPng(file);
    int windows = 0;
    brightestSky = 0;
    if (image.width != kWidth) return -1;
    for (int y = 0; y < int(image.height * 0.6); ++y)
      for (int x = 0; x < image.width; ++x) windows += Near(image.At(x, y), fs::kWindowLightColor, 6);
    // Above the clock, between the corner's banner and buttons: sky and clouds only.
    for (int y = 2; y < int(image.height * 0.08); ++y)
      for (int x = int(image.width * 0.3); x < int(image.width * 0.7); ++x)
        brightestSky = std::max(brightestSky, Luma(image.At(x, y)));
    return windows;
  };
  int nightSky = 0, daySky = 0;
  const int night = look(9, nightSky), day = look(3, daySky);
  EXPECT_GT(night, 40) << "no lit windows at night";
  EXPECT_LE(day, night / 20) << "windows lit by day";
  EXPECT_LT(nightSky, 90) << "bright clouds in the night sky";
  EXPECT_GT(daySky, 150) << "the day sky is as dark as the night: the sky check cannot tell";
}

// City level 12 is rainy: drops fall through the view, so two frames a
// moment apart differ all over it, where a dry level's stand still (the
// level waits on its instruction panel; nothing else moves at its edges).
TEST_F(GameWindowTest, RainFallsOnARainyLevel) {
  auto moving = [&](int level) {
    Image first, second;
    for (int frames : {300, 304}) {
      stdfs::path shot = m_dir / ("rain" + std::to_string(frames) + ".png");
      ChildResult result = RunWindow(GameRun{2, frames}, MakeSaves(0, 1, level), shot);
      EXPECT_EQ(result.exitCode, 0) << result.out;
      (frames == 300 ? first : second) = LoadPng(shot);
    }
    int changed = 0;
    if (first.width != kWidth || second.width != kWidth) return -1;
    // The left and right edges, clear of the instruction panel.
    for (int y = 0; y < int(first.height * 0.65); ++y)
      for (int x : {0, 1}) {
        const int from = x == 0 ? 0 : int(first.width * 0.88);
        for (int px = from; px < from + int(first.width * 0.12); ++px)
          changed += std::abs(Luma(first.At(px, y)) - Luma(second.At(px, y))) > 12;
      }
    return changed;
  };
  const int rainy = moving(12), dry = moving(3);
  EXPECT_GT(rainy, 40) << "no rain drops moved";
  EXPECT_LT(dry, 10) << "the dry level moves too: the check cannot tell rain";
}

// A checkpoint is a gate across the road, not a tinted wall: in city level
// 3, with the bus at its start, the first checkpoint stands ahead in the
// middle of the view. Its two posts stand out in their light cyan, and the
// lane between them shows what lies behind the gate in its own colours.
TEST_F(GameWindowTest, ACheckpointIsAGateWithTheLaneClearBetweenItsPosts) {
  const GameRun run{2, 700, "StoryLineBtn", 60};
  stdfs::path shot = m_dir / "gate.png";
  // Full size: the posts are thin, a few pixels wide at most.
  ChildResult result = m_server.Run({FARESTAGE_PATH, "--prefs", MakeSaves(0), "--start-scene", "2", "--fixed-step",
                                     "--size", "1280x720", "--screenshot", shot, "--frames",
                                     std::to_string(run.frames), "--press",
                                     run.pressObject + "@" + std::to_string(run.pressFrame), "--draw-from", "690"});
  ASSERT_EQ(result.exitCode, 0) << result.out;
  Image image = LoadPng(shot);
  ASSERT_EQ(image.width, 1280);
  // Below the horizon, where no sky can pass for a post, and above the pads.
  const int top = int(image.height * 0.39f), bottom = int(image.height * 0.6f);
  // Lit cyan, brighter than a tint of it over the dark road.
  auto post = [](const unsigned char* px) { return px[1] > 130 && px[1] > px[0] + 50 && px[2] > px[0] + 55; };
  // A tint of the gate's cyan over darker things (road, houses, trees).
  auto tinted = [](const unsigned char* px) { return px[2] > px[0] + 40 && px[1] > px[0] + 25 && px[0] < 130; };
  int left = -1, right = -1, postTop = bottom, postBottom = top;
  for (int x = 0; x < image.width; ++x) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      if (post(image.At(x, y))) {
        ++n;
        postTop = std::min(postTop, y);
        postBottom = std::max(postBottom, y);
      }
    if (n < 8) continue;
    if (x < image.width / 2) left = x;
    else if (right < 0) right = x;
  }
  ASSERT_GE(left, 0) << "no gate post left of the lane";
  ASSERT_GE(right, 0) << "no gate post right of the lane";
  ASSERT_GT(right - left, 20) << "the posts stand together";
  // The middle of the gate's height, clear of its bar and of the band on
  // the road.
  const int span = postBottom - postTop;
  int between = 0, tint = 0;
  for (int y = postTop + span / 5; y < postBottom - span / 5; ++y)
    for (int x = left + 3; x < right - 3; ++x) {
      ++between;
      tint += tinted(image.At(x, y));
    }
  ASSERT_GT(between, 100);
  EXPECT_LT(tint * 4, between) << tint << " of " << between << " pixels between the posts are tinted: a wall";
}

// A pad under a finger looks pressed: held, Go is darker than its own green
// at every corner, while Brake beside it, not held, keeps its red.
TEST_F(GameWindowTest, AHeldPadLooksPressedAndTheOthersDoNot) {
  const GameRun run{2, 700, "StoryLineBtn", 60};
  Layout layout = LayoutAfter(run, {"Accelerate", "Brake"});
  ASSERT_TRUE(layout.shown.contains("Accelerate")) << "the level is not in play after these frames";
  const fs::Rect go = layout.At("Accelerate");
  stdfs::path input = m_dir / "hold.in";
  std::ofstream(input) << "680 finger down 1 " << (go.x + go.width / 2) / 1280 << " " << (go.y + go.height / 2) / 720
                       << "\n";
  stdfs::path shot = m_dir / "held.png";
  ChildResult result = RunWindow(run, MakeSaves(0), shot, {"--input", input, "--draw-from", "690"});
  ASSERT_EQ(result.exitCode, 0) << result.out;
  Image image = LoadPng(shot);
  ASSERT_EQ(image.width, kWidth);
  ExpectButtonCorners(image, "Brake", layout.At("Brake"), scenes::colors::kBad);
  const fs::Color green = scenes::colors::kGood;
  const int released = int((green.r * 3 + green.g * 6 + green.b) * 255 / 10);
  for (auto [fx, fy] : {std::pair{0.06f, 0.2f}, {0.94f, 0.2f}, {0.06f, 0.88f}, {0.94f, 0.88f}}) {
    const unsigned char* px = image.At(int((go.x + go.width * fx) * kScale), int((go.y + go.height * fy) * kScale));
    EXPECT_LT(Luma(px), released - 20) << "the held pad at (" << fx << "," << fy << ") is " << Describe(px);
  }
}

}  // namespace
