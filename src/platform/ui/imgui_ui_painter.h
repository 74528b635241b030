#pragma once
// The window's UI painter on Dear ImGui 1.86 (its SDL2 and OpenGL 3
// backends). Implements the game's one look for every screen: rounded
// panels and images with horizontal or radial fill, texts in DejaVu Sans at
// any size (baked at a few sizes and scaled; headings in bold with a soft
// shadow) with nine alignments and word wrap, the icons of ui_icons.h drawn
// as shapes, buttons with a raised edge and pressed and disabled looks, all
// scaled from the reference layout to the window. Does not:
// textures, ImGui widgets or windows, keyboard navigation, text entry.
// Clicks are decided by UiInputRouter from InputState, not by ImGui.
// Create after the window's GL context is current; one per process (ImGui
// keeps one global context).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_painter.h"

struct SDL_Window;
struct ImFont;

namespace fs {

inline constexpr const char* kDefaultUiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ImGuiUiPainter final : public UiPainter {
 public:
  // Falls back to ImGui's built-in font (and says so in `warning`) when the
  // font file is missing; null with `error` if a backend fails to start.
  [[nodiscard]] static std::unique_ptr<ImGuiUiPainter> Create(SDL_Window* window,
                                                              void* glContext,
                                                              const std::string& fontPath,
                                                              std::string& error,
                                                              std::string& warning);
  ~ImGuiUiPainter() override;
  ImGuiUiPainter(const ImGuiUiPainter&) = delete;
  ImGuiUiPainter& operator=(const ImGuiUiPainter&) = delete;

  using UiPainter::Draw;
  void Draw(const std::vector<UiElement>& elements, const InputState& input, UiInteraction& out) override;

  // ImGui's own animation clock; the painter draws nothing time-based, but
  // the library wants a positive step. Defaults to 1/60 s.
  void SetFrameSeconds(float seconds) { m_frameSeconds = seconds > 0 ? seconds : m_frameSeconds; }

 private:
  ImGuiUiPainter() = default;
  ImFont* FontFor(float sizePx, bool bold) const;
  void DrawElement(const UiElement& element, bool held);
  void DrawText(const UiElement& element, const Rect& rect, float sizePx, Color color);

  std::vector<std::pair<float, ImFont*>> m_fonts;  // baked size, ascending
  std::vector<std::pair<float, ImFont*>> m_boldFonts;  // headings; may be empty
  std::vector<std::pair<const char*, const char*>> m_lines;  // DrawText's, kept between frames
  bool m_sdlBackend = false, m_glBackend = false;
  float m_frameSeconds = 1.0f / 60.0f;
};

}  // namespace fs
