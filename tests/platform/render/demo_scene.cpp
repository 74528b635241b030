/*
 * Builds the demo scene and its UI as plain data; nothing here draws. BuildScene fills a new
 * RenderFrame with light, camera and a list of items, each appended by Add as a mesh with its
 * transform and colour. Apart from spin everything is constant, so equal spins give equal frames.
 * Y points up and the ground is at 0.
 */
#include "demo_scene.h"

#include <cmath>

namespace fs::demo {
namespace {

void Add(RenderFrame& f, MeshKind mesh, Vec3 position, Vec3 scale, Color color,
         Quat rotation = Quat::Identity()) {
  f.items.push_back({mesh, Mat4::Trs(position, rotation, scale), color});
}

// The position is the point on the ground under the middle of the bus. The body is 2.5 wide, the
// glass 2.55 and the stripe 2.56, so no two side faces share a plane and flicker.
void AddBus(RenderFrame& f, Vec3 at) {
  const Color yellow{0.95f, 0.75f, 0.1f, 1}, glass{0.15f, 0.25f, 0.35f, 1},
      tyre{0.08f, 0.08f, 0.08f, 1}, stripe{0.8f, 0.1f, 0.1f, 1};
  Add(f, MeshKind::Box, at + Vec3{0, 1.6f, 0}, {2.5f, 2.6f, 11}, yellow);
  Add(f, MeshKind::Box, at + Vec3{0, 2.2f, 0}, {2.55f, 0.9f, 9.5f}, glass);
  Add(f, MeshKind::Box, at + Vec3{0, 2.2f, 5.45f}, {2.2f, 1.0f, 0.12f}, glass);
  Add(f, MeshKind::Box, at + Vec3{0, 1.0f, 0}, {2.56f, 0.25f, 10.8f}, stripe);
  for (float z : {-3.8f, 3.6f})
    for (float x : {-1.15f, 1.15f})
      Add(f, MeshKind::Wheel, at + Vec3{x, 0.5f, z}, {0.4f, 1.0f, 1.0f}, tyre);
}

}  // namespace

RenderFrame BuildScene(float spin) {
  RenderFrame f;
  f.clearColor = kSkyColor;
  f.skyAmbient = {0.35f, 0.37f, 0.42f, 1};
  f.light.direction = Normalize(Vec3{-0.5f, -1.0f, 0.35f});
  f.light.intensity = 1;

  Vec3 target{0, 1.5f, 0};
  float yaw = 200 * kDegToRad + spin;
  Vec3 eye = target + Vec3{std::sin(yaw) * 16, 6, std::cos(yaw) * 16};
  Vec3 forward = Normalize(target - eye);
  // Rotation taking local +z onto the view direction: yaw then pitch.
  float pitch = std::asin(-forward.y);
  // Measured from +z towards +x. With spin 0 the eye stands at 200 degrees, so the heading back to
  // the target is 20 degrees, and looking down from 6 above gives a pitch of about 20.6.
  float heading = std::atan2(forward.x, forward.z);
  f.camera.position = eye;
  f.camera.rotation = Quat::AxisAngle(Vec3::Up(), heading) * Quat::AxisAngle(Vec3::Right(), pitch);
  f.camera.farClip = 1000;

  Add(f, MeshKind::Plane, {0, 0, 0}, {600, 1, 600}, {0.30f, 0.55f, 0.25f, 1});
  // The road lies 0.02 above the ground and the dashes 0.04, because surfaces at one height would
  // fight for the same depth.
  Add(f, MeshKind::Plane, {0, 0.02f, 0}, {9, 1, 600}, {0.25f, 0.25f, 0.27f, 1});
  for (int i = -30; i <= 30; ++i)
    Add(f, MeshKind::Plane, {0, 0.04f, static_cast<float>(i) * 10}, {0.25f, 1, 3},
        {0.95f, 0.95f, 0.95f, 1});
  for (int i = -8; i <= 8; ++i) {
    float z = static_cast<float>(i) * 18;
    for (float side : {-1.0f, 1.0f}) {
      // The remainder of a negative number is negative in C++, so 5 is added and the remainder
      // taken again to stay in 0 to 4. For i = -8 on the left, -56 % 5 is -1, which becomes 4 and
      // gives a height of 13.
      int variant = ((i * 7 + (side > 0 ? 3 : 0)) % 5 + 5) % 5;
      float h = 5 + static_cast<float>(variant) * 2;
      Color wall{0.75f + 0.05f * side, 0.6f, 0.5f - 0.1f * side, 1};
      Add(f, MeshKind::Box, {side * 16, h / 2, z}, {9, h, 12}, wall);
      Add(f, MeshKind::Ramp, {side * 16, h + 1.5f, z}, {9.4f, 3, 12.4f}, {0.55f, 0.2f, 0.15f, 1},
          Quat::AxisAngle(Vec3::Up(), side * kPi / 2));
      // Half of the 18 spacing puts each tree level with the gap between two houses.
      Add(f, MeshKind::Cylinder, {side * 7, 1.5f, z + 9}, {0.4f, 3, 0.4f}, {0.4f, 0.26f, 0.13f, 1});
      Add(f, MeshKind::Sphere, {side * 7, 4, z + 9}, {3, 3, 3}, {0.2f, 0.5f, 0.2f, 1});
    }
  }
  for (int i = 0; i < 6; ++i)
    Add(f, MeshKind::Cone, {3.2f, 0.4f, 8 + static_cast<float>(i) * 2.5f}, {0.5f, 0.8f, 0.5f},
        {1.0f, 0.45f, 0.05f, 1});
  AddBus(f, {-2, 0, 0});
  return f;
}

std::vector<UiElement> BuildUi() {
  std::vector<UiElement> ui;
  UiElement panel;
  panel.kind = UiElement::Kind::Image;
  panel.screenRect = {900, 560, 340, 120};
  panel.color = {0, 0, 0, 0.45f};
  panel.fillAmount = 0.7f;
  panel.id = 1;
  ui.push_back(panel);

  UiElement timer;
  timer.kind = UiElement::Kind::Image;
  timer.screenRect = {1140, 40, 100, 100};
  timer.color = {0.1f, 0.8f, 0.2f, 1};
  timer.fillAmount = 0.65f;
  timer.fillRadial = true;
  timer.id = 2;
  ui.push_back(timer);

  UiElement label;
  label.kind = UiElement::Kind::Text;
  label.screenRect = {900, 560, 340, 120};
  label.color = {1, 1, 1, 1};
  label.text = "Level 1\nPick up the passengers";
  label.fontSizePx = 28;
  label.textAlign = TextAlign::MiddleCenter;
  label.order = 1;
  label.id = 3;
  ui.push_back(label);

  UiElement button;
  button.kind = UiElement::Kind::Button;
  // Taken from the header so that the window test looks for the same place and colour that are
  // drawn.
  button.screenRect = kButtonRect;
  button.color = kButtonColor;
  button.text = "Start";
  button.fontSizePx = 36;
  button.id = kButtonId;
  button.order = 2;
  ui.push_back(button);
  return ui;
}

}  // namespace fs::demo
