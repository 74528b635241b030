#pragma once
// Small helpers the scene builders use to lay out the user interface:
// panels, texts, images and buttons on rect transforms in 1280x720 canvas
// units (anchors from the lower left, y up), each a named scene object.

#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"

namespace scenes {

struct UiRect {
  fs::Vec2 anchorMin{0.5f, 0.5f};
  fs::Vec2 anchorMax{0.5f, 0.5f};
  fs::Vec2 position;  // of the pivot (the centre), from the anchor
  fs::Vec2 size{100, 100};

  // Stretched over the whole parent.
  static UiRect Full() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}}; }
  // A fixed size at an anchor of the parent (0..1 each way), offset by `offset`.
  static UiRect At(fs::Vec2 anchor, fs::Vec2 offset, fs::Vec2 size) { return {anchor, anchor, offset, size}; }
  static UiRect Centre(fs::Vec2 offset, fs::Vec2 size) { return At({0.5f, 0.5f}, offset, size); }
};

namespace colors {
inline constexpr fs::Color kPanel{0.08f, 0.1f, 0.16f, 0.92f};
inline constexpr fs::Color kPopup{0.12f, 0.14f, 0.22f, 0.97f};
inline constexpr fs::Color kDim{0, 0, 0, 0.55f};
inline constexpr fs::Color kButton{0.96f, 0.62f, 0.1f, 1};
inline constexpr fs::Color kButtonAlt{0.2f, 0.55f, 0.95f, 1};
inline constexpr fs::Color kGood{0.2f, 0.7f, 0.3f, 1};
inline constexpr fs::Color kBad{0.8f, 0.2f, 0.2f, 1};
inline constexpr fs::Color kText{1, 1, 1, 1};
// Behind a call-out over the 3D view, whatever lies under it.
inline constexpr fs::Color kNoticePlate{0.05f, 0.06f, 0.1f, 0.82f};
// A warning's red on that plate: kBad's red is too dark to read on it.
inline constexpr fs::Color kNoticeRed{1.0f, 0.38f, 0.34f, 1};
inline constexpr fs::Color kDarkText{0.1f, 0.1f, 0.12f, 1};
inline constexpr fs::Color kCoin{0.93f, 0.66f, 0.08f, 1};
inline constexpr fs::Color kCoinFace{1.0f, 0.84f, 0.25f, 1};
// A level's watch-best-win mark, dark on the level's orange.
inline constexpr fs::Color kWatchBest{0.12f, 0.2f, 0.42f, 1};
}  // namespace colors

// Every screen's box (pop-ups, the settings and their screens, the level's
// panels) stands in the middle of the window. Banner slots take three
// corners and the top centre; the one in the top left corner is 300 x 250 at
// the reference size, so a centred box at most this wide never reaches
// under it. A wider box keeps its own top left corner empty.
inline constexpr float kClearBoxWidth = 680;

fs::RectTransform* Place(fs::SceneObject object, const UiRect& rect);

// A full-screen root for one screen's UI.
fs::SceneObject MakeCanvas(fs::Engine& engine, std::string name);
// A panel with a background; `blocksInput` stops clicks to what is behind it.
fs::SceneObject MakePanel(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                          fs::Color background = colors::kPanel, bool blocksInput = true);
fs::SceneObject MakeImage(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                          fs::Color color);
fs::SceneObject MakeText(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                         std::string text, float fontSize = 28, fs::Color color = colors::kText,
                         fs::TextAlign align = fs::TextAlign::MiddleCenter);
// A button with a label child named name + "Text"; onClick may be empty
// (bind later through the Button component).
fs::SceneObject MakeButton(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                           std::string label, std::function<void()> onClick = {},
                           fs::Color color = colors::kButton, float fontSize = 26);

// The game's coin: a gold disc with a raised rim and a lighter face, made of
// round images (children named name + "Face" and name + "Shine").
fs::SceneObject MakeCoinIcon(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect);

// Sets how the keys and the pad treat the button on `object` (where the
// focus starts, or never focused); returns `object`.
fs::SceneObject KeyRole(fs::SceneObject object, fs::KeyNavigation role);
// Makes the button on `object` the screen's way back (Escape, the pad's B);
// returns `object`.
fs::SceneObject GoesBack(fs::SceneObject object);

// The text component of a button made by MakeButton (or of a text object).
fs::Text* LabelOf(fs::SceneObject object);

}  // namespace scenes
