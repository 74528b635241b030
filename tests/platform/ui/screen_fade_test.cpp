// The window's fade between screens: a cut (the first picture, a scene
// load, a full-screen panel coming or going) starts a black veil that clears
// on the real clock; anything else draws none.

#include "platform/ui/screen_fade.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace fs {
namespace {

UiElement FullScreenPanel(ObjectId object, float alpha) {
  UiElement e;
  e.kind = UiElement::Kind::Image;
  e.screenRect = {0, 0, 1280, 720};
  e.color = {0.1f, 0.1f, 0.2f, alpha};
  e.object = object;
  return e;
}

// The veil this frame, if any: the last element, black over the canvas.
float Veil(ScreenFade& fade, Engine& engine, const SceneUi& ui) {
  std::vector<UiElement> out;
  fade.AddElements(engine, ui, out, {1280, 720});
  if (out.empty()) return 0;
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(out.back().screenRect, (Rect{0, 0, 1280, 720}));
  EXPECT_EQ(out.back().color.r, 0.0f);
  EXPECT_FALSE(out.back().blocksInput);
  return out.back().color.a;
}

TEST(ScreenFade, ACutStartsABlackVeilThatClearsOnTheRealClock) {
  testing::EngineFixture f;
  Engine& e = f.engine();
  ScreenFade fade;
  SceneUi ui;
  EXPECT_FLOAT_EQ(Veil(fade, e, ui), 1.0f) << "the first picture comes out of black";
  f.Simulate(ScreenFade::kSeconds / 2);
  const float half = Veil(fade, e, ui);
  EXPECT_GT(half, 0.0f);
  EXPECT_LT(half, 0.5f) << "eased: most of the picture is back by half time";
  f.Simulate(ScreenFade::kSeconds);
  EXPECT_EQ(Veil(fade, e, ui), 0.0f);

  // A dimming backdrop over the whole screen is no cut; a loading panel is,
  // coming up and going away, and game time standing still changes nothing.
  SceneObject dim = e.CreateObject("Dim");
  ui.elements.push_back(FullScreenPanel(dim.Id(), 0.55f));
  EXPECT_EQ(Veil(fade, e, ui), 0.0f);
  SceneObject loading = e.CreateObject("LoadingPanel");
  ui.elements.push_back(FullScreenPanel(loading.Id(), 1.0f));
  e.SetTimeScale(0);
  EXPECT_FLOAT_EQ(Veil(fade, e, ui), 1.0f);
  f.Simulate(ScreenFade::kSeconds * 2);
  EXPECT_EQ(Veil(fade, e, ui), 0.0f);
  ui.elements.pop_back();
  EXPECT_FLOAT_EQ(Veil(fade, e, ui), 1.0f) << "the loading panel going is a cut too";
}

}  // namespace
}  // namespace fs
