// Headless parts of the renderer: quality levels, culling, meshes, the null
// twin and input tracking. No window or GL context is needed.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/frame_culler.h"
#include "platform/render/input_tracker.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/null_renderer.h"
#include "platform/render/quality_settings.h"

namespace fs {
namespace {

// This pins the order between the three levels more than exact values, so most settings can be
// retuned while low stays below mid and mid below high.
TEST(QualitySettings, LevelsRaiseEverySettingAndClampOutOfRange) {
  QualitySettings low = QualitySettings::ForLevel(1);
  QualitySettings mid = QualitySettings::ForLevel(2);
  QualitySettings high = QualitySettings::ForLevel(3);
  EXPECT_EQ(low.level, 1);
  EXPECT_FALSE(low.ShadowsEnabled());
  EXPECT_TRUE(mid.ShadowsEnabled());
  EXPECT_LT(low.resolutionScale, mid.resolutionScale);
  EXPECT_LT(mid.resolutionScale, high.resolutionScale);
  EXPECT_FLOAT_EQ(high.resolutionScale, 1.0f);
  EXPECT_LT(mid.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(low.drawDistanceM, mid.drawDistanceM);
  EXPECT_LT(mid.drawDistanceM, high.drawDistanceM);
  EXPECT_EQ(low.msaaSamples, 0);
  EXPECT_LT(mid.msaaSamples, high.msaaSamples);
  // Edges: FXAA at the lowest level, multisampling above it.
  EXPECT_TRUE(low.fxaa);
  EXPECT_FALSE(mid.fxaa);
  EXPECT_FALSE(high.fxaa);
  EXPECT_GT(mid.msaaSamples, 1);
  // Softer shadows and finer surface detail as the level rises.
  EXPECT_EQ(low.shadowTaps, 0);
  EXPECT_LT(mid.shadowTaps, high.shadowTaps);
  EXPECT_LT(low.surfaceDetail, mid.surfaceDetail);
  // A level outside 1 to 3 is clamped to the nearer end instead of being rejected: 0 and -5 give
  // level 1, and 4 gives level 3.
  EXPECT_EQ(QualitySettings::ForLevel(0), low);
  EXPECT_EQ(QualitySettings::ForLevel(-5), low);
  EXPECT_EQ(QualitySettings::ForLevel(4), high);
  // The draw distance never reaches past the camera's far clip (level 3 with
  // a 1000 m camera), and a far clip beyond it does not extend it.
  EXPECT_FLOAT_EQ(high.EffectiveDrawDistance(1000), 1000);
  EXPECT_FLOAT_EQ(low.EffectiveDrawDistance(1500), 250);
  // Level 1 renders at 0.6 of the window size, so 1280 becomes 768. A single pixel would come to
  // 0.6, and the result must still be 1, since a render target cannot have a zero size.
  EXPECT_EQ(low.ScaledSize(1280), 768);
  EXPECT_EQ(low.ScaledSize(1), 1);
}

TEST(NullRenderer, CountsFramesAndFollowsTheQualityLevel) {
  NullRenderer renderer;
  RenderFrame frame;
  frame.items.resize(3);
  renderer.Render(frame, 1280, 720);
  renderer.SetQualityLevel(2);
  // The same frame is drawn again after the level change. The frame count runs on to 2, while the
  // stats describe the latest call alone: 3 items rather than 6, and a width of 1280 * 0.7 = 896
  // pixels at level 2.
  renderer.Render(frame, 1280, 720);
  EXPECT_EQ(renderer.FrameCount(), 2u);
  EXPECT_EQ(renderer.LastStats().itemsSubmitted, 3u);
  EXPECT_EQ(renderer.LastStats().targetWidthPx, 896);
  EXPECT_EQ(renderer.LastStats().shadowMapSize, 1024);
  EXPECT_FALSE(renderer.SaveScreenshotPng("/tmp/never_written.png"));
}

// The box mesh is one unit across, so size is the edge length. The corners lie about 0.87 * size
// from the centre, so a large box can reach into view while its centre is outside.
DrawItem BoxAt(Vec3 p, float size = 1) {
  return {MeshKind::Box, Mat4::Trs(p, Quat::Identity(), Vec3::One() * size), Color{}};
}

TEST(FrameCuller, KeepsWhatTheCameraSeesWithinTheDrawDistance) {
  RenderFrame frame;  // camera at the origin looking along +z, 60 degrees
  struct Case {
    const char* what;
    DrawItem item;
    bool visible;
  };
  // With 60 degrees of height at 16:9, half the view's width at z = 20 is about 20 * 0.577 * 1.78
  // = 20.5. A unit box at x = 60 is well outside, while one at x = 23 with size 6 starts at x = 20
  // and reaches in. Level 1 draws to 250 m, so a unit box at 300 goes, but one of size 120 has its
  // near face at 240 and stays.
  const Case cases[] = {
      {"ahead", BoxAt({0, 0, 20}), true},
      {"behind", BoxAt({0, 0, -20}), false},
      {"far off to the side", BoxAt({60, 0, 20}), false},
      // Its centre is outside the view but its bounds reach in.
      {"straddling the edge", BoxAt({23, 0, 20}, 6), true},
      {"past the low draw distance", BoxAt({0, 0, 300}), false},
      {"big item reaching back into range", BoxAt({0, 0, 300}, 120), true},
      {"scaled thin plane under the camera", {MeshKind::Plane,
        Mat4::Trs({0, -2, 0}, Quat::Identity(), {100, 1, 100}), Color{}}, true},
  };
  // The items must keep the table's order, because the result lists indices into frame.items and
  // the loop below matches them to case numbers.
  for (const Case& c : cases) frame.items.push_back(c.item);
  CullResult result = CullItems(frame, QualitySettings::ForLevel(1), 16.0f / 9.0f);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    bool visible = std::find(result.visible.begin(), result.visible.end(), i) !=
                   result.visible.end();
    EXPECT_EQ(visible, cases[i].visible) << cases[i].what;
  }
  // A culled item is counted under one cause: the unit box at 300 m by distance, the boxes behind
  // and to the side by frustum. With the four visible items that accounts for all seven.
  EXPECT_EQ(result.culledByDistance, 1u);
  EXPECT_EQ(result.culledByFrustum, 2u);
}

TEST(FrameCuller, FollowsTheCameraRotationAndTheLevelsDrawDistance) {
  RenderFrame frame;
  frame.camera.rotation = Quat::AxisAngle(Vec3::Up(), kPi);  // now looking along -z
  // The third box is 400 m away on the viewing side, past level 1's 250 m but within level 2's
  // reach, so the level alone decides it. The second is behind the turned camera in both calls.
  frame.items = {BoxAt({0, 0, -20}), BoxAt({0, 0, 20}), BoxAt({0, 0, -400})};
  EXPECT_EQ(CullItems(frame, QualitySettings::ForLevel(1), 1).visible,
            (std::vector<std::size_t>{0}));
  EXPECT_EQ(CullItems(frame, QualitySettings::ForLevel(2), 1).visible,
            (std::vector<std::size_t>{0, 2}));
}

class MeshKinds : public ::testing::TestWithParam<MeshKind> {};

// Every triangle must face outwards and agree with its vertex normals, or
// back-face culling removes it and the lighting turns dark.
TEST_P(MeshKinds, AreUnitSizedClosedAndFaceOutwards) {
  MeshKind kind = GetParam();
  MeshData mesh = BuildMesh(kind);
  // These two checks stop the test at once, because the triangle loop reads indices in threes and
  // would run past the end of a list of any other length.
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  // A reference point on the inner side of the faces, to tell outwards from inwards. The origin
  // would not do: a flat plane at y = 0 would give a product of exactly zero and fail the strict
  // comparison, so the point sits a little lower. The ramp fills only part of its cube and needs a
  // point further down and towards +z.
  Vec3 inside = kind == MeshKind::Ramp ? Vec3{0, -0.25f, 0.25f} : Vec3{0, -0.1f, 0};
  for (const MeshVertex& v : mesh.vertices) {
    EXPECT_LE(std::fabs(v.position.x), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(v.position.y), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(v.position.z), 0.5f + 1e-5f);
    EXPECT_NEAR(Length(v.normal), 1.0f, 1e-4f);
  }
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const MeshVertex& a = mesh.vertices[mesh.indices[t]];
    const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
    // The direction of this vector follows the order of the corners, so swapping two indices turns
    // it round. Its length is twice the triangle's area.
    Vec3 face = Cross(b.position - a.position, c.position - a.position);
    // A triangle with almost no area has no usable direction, and the two sign checks below would
    // then test rounding noise.
    ASSERT_GT(Length(face), 1e-7f) << "degenerate triangle " << t / 3;
    Vec3 centre = (a.position + b.position + c.position) / 3;
    EXPECT_GT(Dot(face, centre - inside), 0) << "triangle " << t / 3 << " faces inwards";
    // The three normals are summed because on a curved surface each corner's normal may lean away
    // from the flat face; their sum gives the average direction.
    EXPECT_GT(Dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << t / 3;
  }
  EXPECT_NEAR(MeshBoundingRadius(kind), mesh.boundingRadius, 1e-6f);
}

// GoogleTest appends this name to the test's own. The table is indexed by the enum's integer
// value, so it must keep MeshKind's order, and a kind added at the end of the enum needs a name
// here or the lookup reads past the table.
std::string MeshName(const ::testing::TestParamInfo<MeshKind>& info) {
  static const char* const kNames[] = {"Box", "Plane", "Cylinder", "Sphere",
                                       "Cone", "Wheel", "Ramp"};
  return kNames[static_cast<int>(info.param)];
}

// The checks run for the kinds listed here and no others, so a new kind has to be added by hand.
INSTANTIATE_TEST_SUITE_P(All, MeshKinds,
                         ::testing::Values(MeshKind::Box, MeshKind::Plane, MeshKind::Cylinder,
                                           MeshKind::Sphere, MeshKind::Cone, MeshKind::Wheel,
                                           MeshKind::Ramp),
                         MeshName);

TEST(MeshKinds, WheelAxleRunsAlongX) {
  MeshData wheel = BuildMesh(MeshKind::Wheel);
  float maxX = 0, maxY = 0;
  for (const MeshVertex& v : wheel.vertices) {
    maxX = std::max(maxX, std::fabs(v.position.x));
    maxY = std::max(maxY, std::fabs(v.position.y));
  }
  EXPECT_NEAR(maxX, 0.5f, 1e-5f);
  EXPECT_NEAR(maxY, 0.5f, 1e-5f);
  // The tread's normals have no x part; the caps' point along x.
  int treadNormals = 0;
  // The comparison adds 0 or 1, so this counts the vertices whose normal is at right angles to the
  // axle.
  for (const MeshVertex& v : wheel.vertices) treadNormals += std::fabs(v.normal.x) < 1e-5f;
  EXPECT_GT(treadNormals, 0);
}

// Fields not set here stay zero, including key.state and the key code, so the tests built on this
// show that the tracker goes by event type and scancode.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST(InputTracker, KeyEdgesLastOnePollAndRepeatsAreNotPresses) {
  InputTracker t;
  t.BeginPoll();
  t.Apply(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
  EXPECT_TRUE(t.State().IsDown(Key::W));
  EXPECT_TRUE(t.State().WasPressed(Key::W));

  // A new poll clears the pressed and released edges but keeps the held state, so BeginPoll has to
  // come before that poll's events.
  t.BeginPoll();
  t.Apply(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, true));
  EXPECT_TRUE(t.State().IsDown(Key::W));
  EXPECT_FALSE(t.State().WasPressed(Key::W));

  t.BeginPoll();
  t.Apply(KeyEvent(SDL_KEYUP, SDL_SCANCODE_W));
  EXPECT_FALSE(t.State().IsDown(Key::W));
  EXPECT_TRUE(t.State().WasReleased(Key::W));

  // Press and release within one poll still counts as a press.
  t.BeginPoll();
  t.Apply(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  t.Apply(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
  EXPECT_TRUE(t.State().WasPressed(Key::Space));
  EXPECT_FALSE(t.State().IsDown(Key::Space));
}

TEST(InputTracker, MapsScancodesIncludingTheDigitRowOrder) {
  // SDL numbers the digit row 1 to 9 and then 0, so an offset counted from SDL_SCANCODE_0 would
  // give wrong keys.
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_0), Key::Num0);
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_1), Key::Num1);
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_9), Key::Num9);
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_Z), Key::Z);
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_F12), Key::F12);
  // The keypad's Enter shares a key with the main one, and a scancode without a mapping gives
  // Unknown.
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_KP_ENTER), Key::Enter);
  EXPECT_EQ(InputTracker::KeyFromScancode(SDL_SCANCODE_CAPSLOCK), Key::Unknown);
}

TEST(InputTracker, MouseWheelTextResizeAndQuit) {
  InputTracker t;
  t.BeginPoll();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  e.motion.xrel = 4;
  e.motion.yrel = -2;
  t.Apply(e);
  // SDL_Event is a union, so it is cleared before each new type to keep the last event's bytes out
  // of the next one's fields.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 101;
  e.button.y = 49;
  t.Apply(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  // A flipped wheel reports the opposite sign, so the tracker has to negate it: 1 is read as -1
  // below.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  t.Apply(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", "h\xC3\xA9");
  t.Apply(e);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 800;
  e.window.data2 = 600;
  t.Apply(e);
  const InputState& s = t.State();
  // The button event carries its own position, which replaces the 100, 50 of the motion before it.
  // It has no relative motion, so the delta stays at 4, -2.
  EXPECT_EQ(s.mousePositionPx, (Vec2{101, 49}));
  EXPECT_EQ(s.mouseDeltaPx, (Vec2{4, -2}));
  EXPECT_TRUE(s.WasPressed(MouseButton::Left));
  EXPECT_EQ(s.wheel.y, -1);
  EXPECT_EQ(s.text, "h\xC3\xA9");
  EXPECT_TRUE(s.resized);
  EXPECT_EQ(s.widthPx, 800);
  EXPECT_FALSE(s.quitRequested);

  t.BeginPoll();
  EXPECT_EQ(t.State().mouseDeltaPx, (Vec2{0, 0}));
  EXPECT_TRUE(t.State().text.empty());
  EXPECT_FALSE(t.State().resized);
  EXPECT_TRUE(t.State().IsDown(MouseButton::Left));
  EXPECT_FALSE(t.State().WasPressed(MouseButton::Left));
  e = {};
  e.type = SDL_QUIT;
  t.Apply(e);
  EXPECT_TRUE(t.State().quitRequested);
}

TEST(InputTracker, FingersAreTrackedApartAndTheMouseMadeUpFromThemIsDropped) {
  InputTracker t;
  // SDL gives finger positions as fractions of the window, so the size must be known before the
  // first touch: 0.25 * 800 and 0.5 * 400 put the first finger at 200, 200.
  t.MutableState().widthPx = 800;
  t.MutableState().heightPx = 400;
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    t.Apply(e);
  };
  t.BeginPoll();
  finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 2, 0.75f, 1.5f);  // off the edge: kept on the window
  // SDL can also report a touch as a mouse event marked with SDL_TOUCH_MOUSEID. Accepting it would
  // count one finger twice, once as a finger and once as the left button.
  SDL_Event touchMouse{};
  touchMouse.type = SDL_MOUSEBUTTONDOWN;
  touchMouse.button.which = SDL_TOUCH_MOUSEID;
  touchMouse.button.button = SDL_BUTTON_LEFT;
  t.Apply(touchMouse);
  // This refers to the tracker's own state, so the later checks see each new poll without fetching
  // it again.
  const InputState& s = t.State();
  ASSERT_EQ(s.fingers.size(), 2u);
  EXPECT_EQ(s.fingers[0].positionPx, (Vec2{200, 200}));
  EXPECT_EQ(s.fingers[1].positionPx, (Vec2{600, 400}));
  EXPECT_TRUE(s.fingers[0].pressed && s.fingers[0].down);
  EXPECT_FALSE(s.IsDown(MouseButton::Left));
  EXPECT_FALSE(s.mouseSeen);

  // Moved, then lifted: the lifted finger is reported for its poll only.
  t.BeginPoll();
  finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f);
  finger(SDL_FINGERUP, 2, 0.75f, 0.9f);
  ASSERT_EQ(s.fingers.size(), 2u);
  EXPECT_EQ(s.fingers[0].positionPx, (Vec2{400, 200}));
  EXPECT_FALSE(s.fingers[0].pressed);
  EXPECT_TRUE(s.fingers[1].released && !s.fingers[1].down);
  t.BeginPoll();
  ASSERT_EQ(s.fingers.size(), 1u);
  EXPECT_EQ(s.fingers[0].positionPx, (Vec2{400, 200}));

  // A device that never lifts its fingers fills a hand's worth at most.
  for (SDL_FingerID id = 10; id < 40; ++id) finger(SDL_FINGERDOWN, id, 0.1f, 0.1f);
  // One finger is still down from before and thirty more arrive without a lift, yet the list stops
  // at the limit.
  EXPECT_EQ(s.fingers.size(), InputTracker::kMaxFingers);
}

TEST(InputTracker, ReportsOnlyTheActiveGamepadAndResetsOnChange) {
  InputTracker t;
  t.SetActiveGamepad(3);
  t.BeginPoll();
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The stick's raw range is lopsided, -32768 to 32767, and the negative end must come out as
  // exactly -1.
  e.caxis.value = -32768;
  t.Apply(e);
  e.caxis.which = 9;  // another controller: ignored
  e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  e.caxis.value = 32767;
  t.Apply(e);
  e = {};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = 3;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  t.Apply(e);
  const GamepadState& pad = t.State().gamepad;
  EXPECT_TRUE(pad.connected);
  EXPECT_FLOAT_EQ(pad.Axis(GamepadAxis::LeftX), -1.0f);
  EXPECT_FLOAT_EQ(pad.Axis(GamepadAxis::TriggerRight), 0.0f);
  EXPECT_TRUE(pad.IsDown(GamepadButton::A));
  EXPECT_TRUE(pad.WasPressed(GamepadButton::A));

  // Unplugged: no stale stick keeps steering.
  t.SetActiveGamepad(-1);
  // No poll has begun since the change, so SetActiveGamepad itself must clear the axes and
  // buttons.
  EXPECT_FALSE(t.State().gamepad.connected);
  EXPECT_FLOAT_EQ(t.State().gamepad.Axis(GamepadAxis::LeftX), 0.0f);
  EXPECT_FALSE(t.State().gamepad.IsDown(GamepadButton::A));
}

}  // namespace
}  // namespace fs
