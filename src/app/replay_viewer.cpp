#include "app/replay_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_catalog.h"
#include "app/replay_viewer_bar.h"
#include "app/game_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/input_state.h"
#include "platform/render/render_frame.h"
#include "platform/ui/ui_scale.h"
#include "replay/bus_state.h"
#include "replay/replay_file.h"
#include "state/prefs_keys.h"

namespace fs::app {

namespace {

// At most this many recorded frames per drawn frame: a slow machine plays
// slower rather than stalling.
constexpr int kMaxFramesPerDraw = 32;
constexpr double kSeekSeconds = 5.0;

// A line of text on a dark panel of its own, over everything else.
void Text(std::vector<UiElement>& out, std::string text, Rect rect, float sizePx, TextAlign align,
          Color color = {1, 1, 1, 1}) {
  UiElement panel;
  panel.kind = UiElement::Kind::Image;
  panel.screenRect = rect;
  panel.color = {0.05f, 0.06f, 0.1f, 0.72f};
  panel.order = 1000;
  out.push_back(panel);
  UiElement e;
  e.kind = UiElement::Kind::Text;
  e.screenRect = {rect.x + 12, rect.y, rect.width - 24, rect.height};
  // A text element's colour is its text's.
  e.color = color;
  e.text = std::move(text);
  e.textColor = color;
  e.fontSizePx = sizePx;
  e.textAlign = align;
  e.order = 1001;
  out.push_back(e);
}

const char* ModeName(int mode) {
  switch (mode) {
    case 1: return "City";
    case 2: return "Parking";
    case 3: return "Impossible track";
  }
  return "Mode ?";
}

// What the level draws for the player to press (its buttons and all they
// hold, the driving pads) and its notice of an advertisement to come: a
// replay presses its buttons itself and shows no advertisement. The level's
// clock, counters and panels stay.
bool IsSceneControl(Engine& engine, ObjectId id) {
  if (id == ObjectId{}) return false;
  for (SceneObject o = engine.Handle(id); o.IsAlive(); o = o.Parent())
    if (o.GetComponent<Button>() || o.Name() == "Cntrolbtn" || o.Name() == "AdMayAppearPanel") return true;
  return false;
}

Quat LookRotation(Vec3 eye, Vec3 target) {
  const Vec3 d = Normalize(target - eye);
  const float yawDeg = std::atan2(d.x, d.z) / kDegToRad;
  const float pitchDeg = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kDegToRad;
  return Quat::Euler({pitchDeg, yawDeg, 0});
}

}  // namespace

ReplayViewer::ReplayViewer(replay::Replay recorded, std::string otherBuild)
    : m_driver(std::move(recorded)), m_otherBuild(std::move(otherBuild)) {
  for (double s : m_driver.Recorded().frameSeconds) m_totalSeconds += s;
  m_waitingForConsent = !m_otherBuild.empty();
}

void ReplayViewer::Begin(Engine& engine, VehicleControls& controls) {
  m_engine = &engine;
  m_driver.Begin(engine, controls, m_clock);
}

void ReplayViewer::SeekTo(double seconds) {
  if (!m_engine) return;
  seconds = std::clamp(seconds, 0.0, m_totalSeconds);
  // The sounds of the frames skipped over are not heard.
  Engine& engine = *m_engine;
  engine.Audio().SetListenerVolume(0);
  if (seconds < m_driver.ElapsedSeconds()) m_driver.Restart();
  while (!m_driver.Done() && m_driver.ElapsedSeconds() + m_driver.NextFrameSeconds() <= seconds + 1e-9)
    m_driver.StepFrame();
  engine.Audio().SetListenerVolume(1);
  m_budget = 0;
}

void ReplayViewer::Act(ViewerAction action) {
  switch (action) {
    case ViewerAction::Restart: return SeekTo(0);
    case ViewerAction::Back: return SeekTo(m_driver.ElapsedSeconds() - kSeekSeconds);
    case ViewerAction::PlayPause:
      // At the end, play is to watch it again.
      if (m_driver.Done()) {
        m_paused = false;
        return SeekTo(0);
      }
      m_paused = !m_paused;
      return;
    case ViewerAction::On: return SeekTo(m_driver.ElapsedSeconds() + kSeekSeconds);
    case ViewerAction::Slower:
      m_speedIndex = std::max(m_speedIndex - 1, 0);
      return;
    case ViewerAction::Faster:
      m_speedIndex = std::min(m_speedIndex + 1, 4);
      return;
    case ViewerAction::FreeCamera:
      m_free = !m_free;
      m_focusOffset = {};
      // It starts behind the bus, looking the way it faces, as the game's
      // own camera does.
      if (const std::optional<replay::Pose> bus = m_engine ? replay::BusPose(*m_engine) : std::nullopt) {
        const Vec3 ahead = bus->rotation.Rotate({0, 0, 1});
        m_yawDegrees = std::atan2(ahead.x, ahead.z) / kDegToRad;
      }
      return;
  }
}

void ReplayViewer::Drive(Engine& engine, const InputState& in, double wallSeconds) {
  if (in.WasPressed(Key::Escape)) m_quit = true;
  if (m_waitingForConsent) {
    if (in.WasPressed(Key::Enter)) m_waitingForConsent = false;
    return;
  }
  if (in.WasPressed(Key::Space)) Act(ViewerAction::PlayPause);
  const Key speedKeys[5] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5};
  for (int i = 0; i < 5; ++i)
    if (in.WasPressed(speedKeys[i])) m_speedIndex = i;
  if (in.WasPressed(Key::Up)) Act(ViewerAction::Faster);
  if (in.WasPressed(Key::Down)) Act(ViewerAction::Slower);
  if (in.WasPressed(Key::R)) Act(ViewerAction::Restart);
  if (in.WasPressed(Key::Left)) Act(ViewerAction::Back);
  if (in.WasPressed(Key::Right)) Act(ViewerAction::On);
  if (in.WasPressed(Key::F)) Act(ViewerAction::FreeCamera);
  // The bar's buttons: a click is a press and a release on the same one.
  const UiScale scale = UiScale::ForWindow(engine.GetScreen().width, engine.GetScreen().height);
  const Vec2 canvas = scale.CanvasSize();
  const Vec2 pointer = scale.ToCanvas(in.mousePositionPx);
  if (in.WasPressed(MouseButton::Left)) m_pressed = ViewerActionAt(canvas, pointer);
  if (in.WasReleased(MouseButton::Left)) {
    if (m_pressed && ViewerActionAt(canvas, pointer) == m_pressed) Act(*m_pressed);
    m_pressed.reset();
  }
  if (m_free) {
    // A drag that began on a button does not turn the camera.
    if (in.IsDown(MouseButton::Left) && !m_pressed) {
      m_yawDegrees += in.mouseDeltaPx.x * 0.3f;
      m_pitchDegrees = std::clamp(m_pitchDegrees + in.mouseDeltaPx.y * 0.3f, -5.0f, 85.0f);
    }
    m_distanceM = std::clamp(m_distanceM * std::pow(0.9f, in.wheel.y), 3.0f, 120.0f);
    const float yaw = m_yawDegrees * kDegToRad;
    const Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)}, right{std::cos(yaw), 0, -std::sin(yaw)};
    const float step = float(std::min(wallSeconds, 0.1)) * 12.0f;
    if (in.IsDown(Key::W)) m_focusOffset = m_focusOffset + ahead * step;
    if (in.IsDown(Key::S)) m_focusOffset = m_focusOffset - ahead * step;
    if (in.IsDown(Key::D)) m_focusOffset = m_focusOffset + right * step;
    if (in.IsDown(Key::A)) m_focusOffset = m_focusOffset - right * step;
  }
  if (m_paused || m_driver.Done()) return;
  // Wall time times the speed buys recorded frames, each its own length.
  m_budget = std::min(m_budget + std::max(0.0, wallSeconds) * Speed(), 0.5);
  for (int n = 0; n < kMaxFramesPerDraw && !m_driver.Done() && m_driver.NextFrameSeconds() <= m_budget; ++n) {
    m_budget -= m_driver.NextFrameSeconds();
    m_driver.StepFrame();
  }
}

void ReplayViewer::AdjustCamera(Engine& engine, CameraView& camera) {
  if (!m_free) return;
  const std::optional<replay::Pose> bus = replay::BusPose(engine);
  const Vec3 focus = (bus ? bus->position : Vec3{}) + m_focusOffset + Vec3{0, 1.5f, 0};
  const float yaw = m_yawDegrees * kDegToRad, pitch = m_pitchDegrees * kDegToRad;
  const Vec3 back{-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
  camera.position = focus + back * m_distanceM;
  camera.rotation = LookRotation(camera.position, focus);
}

void ReplayViewer::AddElements(Engine& engine, const SceneUi&, std::vector<UiElement>& out, Vec2 canvas) {
  std::erase_if(out, [&](const UiElement& e) { return IsSceneControl(engine, e.object); });
  const replay::Replay& r = m_driver.Recorded();
  std::string title = std::string("Replay: ") + ModeName(r.mode) + ", level " + std::to_string(r.level);
  if (m_paused) title += "  (paused)";
  // Top left, clear of the level's clock and counters.
  Text(out, title, {16, 16, 400, 44}, 22, TextAlign::MiddleLeft);
  AddViewerBar(out, canvas, {m_driver.ElapsedSeconds(), m_totalSeconds, Speed(), m_paused, m_driver.Done(), m_free});
  if (m_waitingForConsent) {
    Text(out,
         "This replay was made by another build (" + m_otherBuild +
             ").\nIt may not play as it was recorded.\nEnter: play it    Esc: quit",
         {canvas.x * 0.5f - 380, canvas.y * 0.5f - 70, 760, 140}, 24, TextAlign::MiddleCenter, {1, 0.9f, 0.5f, 1});
  } else if (m_driver.Done()) {
    // Under the level's clock, over the sky rather than the bus.
    const replay::ReplayCheck& c = m_driver.Check();
    std::string end;
    switch (c.outcome) {
      case replay::Outcome::Won: end = "Won"; break;
      case replay::Outcome::Failed: end = "Failed"; break;
      case replay::Outcome::Left: end = "Left before the end"; break;
    }
    end += c.Matches(r) ? ", as recorded" : ", NOT as recorded";
    if (c.firstDifferentSecond) end += " (the bus differs from second " + std::to_string(*c.firstDifferentSecond) + ")";
    end += "\nPlay or Restart (R) to watch it again, Esc to quit";
    Text(out, end, {canvas.x * 0.5f - 380, 180, 760, 74}, 22, TextAlign::MiddleCenter,
         c.Matches(r) ? Color{0.7f, 1, 0.7f, 1} : Color{1, 0.6f, 0.5f, 1});
  }
}

}  // namespace fs::app

namespace fs::app {

int WatchReplay(const std::string& path, ::app::WindowOptions window) {
  replay::DecodeResult read = replay::ReadReplayFile(path);
  if (!read.Ok()) {
    std::fprintf(stderr, "farestage: %s\n", read.error.c_str());
    return 2;
  }
  const std::string build = replay::BuildIdentity();
  const std::string other = read.replay->buildId == build ? std::string() : read.replay->buildId;
  if (!other.empty())
    std::fprintf(stderr, "farestage: %s was recorded by another build (%s; this is %s)\n", path.c_str(), other.c_str(),
                 build.c_str());
  RegisterGameHandlers();
  // The same game as a headless check plays: saves in memory, nothing
  // fetched or opened, nothing recorded.
  ServiceOptions serviceOptions;
  serviceOptions.headless = true;
  serviceOptions.seed = read.replay->seed;
  serviceOptions.record = false;
  GameServices services(serviceOptions);
  if (!services.StartError().empty()) {
    std::fprintf(stderr, "farestage: %s\n", services.StartError().c_str());
    return 2;
  }
  ReplayViewer viewer(std::move(*read.replay), other);
  window.frameDriver = &viewer;
  window.clock = &viewer.Clock();
  return ::app::RunWindow(window, [&](Engine& engine) -> std::shared_ptr<void> {
    services.Install(engine);
    services.Prefs().SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    services.RegisterScenes(engine);
    engine.LoadSceneNow(0);
    engine.Frame();
    viewer.Begin(engine, services.Controls());
    return nullptr;
  });
}

}  // namespace fs::app
