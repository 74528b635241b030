#include "platform/ui/imgui_ui_painter.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

namespace fs {
namespace {

ImU32 ToImColor(Color c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Color Tint(Color c, float rgb, float alpha) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha}; }

// Pie of `fill` turns clockwise from twelve o'clock inside the rect's ellipse.
void DrawRadial(ImDrawList* list, const Rect& r, float fill, ImU32 color) {
  if (fill <= 0) return;
  ImVec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  float rx = r.width / 2, ry = r.height / 2;
  int segments = std::max(3, static_cast<int>(std::ceil(48 * fill)));
  // Convex pieces of at most a quarter turn, so PathFillConvex stays correct.
  const float quarter = 0.25f;
  for (float start = 0; start < fill; start += quarter) {
    float end = std::min(fill, start + quarter);
    int steps = std::max(1, static_cast<int>(std::ceil(segments * (end - start) / fill)));
    list->PathLineTo(centre);
    for (int i = 0; i <= steps; ++i) {
      float turn = start + (end - start) * static_cast<float>(i) / static_cast<float>(steps);
      float a = turn * 2 * kPi;
      list->PathLineTo({centre.x + rx * std::sin(a), centre.y - ry * std::cos(a)});
    }
    list->PathFillConvex(color);
  }
}

}  // namespace

std::unique_ptr<ImGuiUiPainter> ImGuiUiPainter::Create(SDL_Window* window, void* glContext,
                                                       const std::string& fontPath,
                                                       std::string& error,
                                                       std::string& warning) {
  IM_ASSERT(ImGui::GetCurrentContext() == nullptr &&
            "Only one ImGuiUiPainter may exist: destroy the old one first");
  std::unique_ptr<ImGuiUiPainter> painter(new ImGuiUiPainter());
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No imgui.ini next to the game; nothing of the UI is kept between runs.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;

  std::error_code ec;
  if (std::filesystem::is_regular_file(fontPath, ec)) {
    // Latin-1, and the arrows and geometric shapes the UI uses as icons
    // (the indicators' triangles); ImGui keeps the pointer until it builds.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0};
    for (float size : {16.0f, 32.0f, 64.0f}) {
      ImFont* font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, nullptr, kRanges);
      if (font) painter->m_fonts.emplace_back(size, font);
    }
  }
  if (painter->m_fonts.empty()) {
    warning = "UI font " + fontPath + " not found; using the built-in font";
    painter->m_fonts.emplace_back(13.0f, io.Fonts->AddFontDefault());
  }

  painter->m_sdlBackend = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  if (!painter->m_sdlBackend) {
    error = "ImGui SDL2 backend failed to start";
    return nullptr;
  }
  painter->m_glBackend = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!painter->m_glBackend) {
    error = "ImGui OpenGL 3 backend failed to start";
    return nullptr;
  }
  return painter;
}

ImGuiUiPainter::~ImGuiUiPainter() {
  if (m_glBackend) ImGui_ImplOpenGL3_Shutdown();
  if (m_sdlBackend) ImGui_ImplSDL2_Shutdown();
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
}

ImFont* ImGuiUiPainter::FontFor(float sizePx) const {
  for (const auto& [baked, font] : m_fonts)
    if (baked >= sizePx) return font;
  return m_fonts.back().second;
}

void ImGuiUiPainter::Draw(const std::vector<UiElement>& elements, const InputState& input, UiInteraction& interaction) {
  Route(elements, input, interaction);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The backend measures its own step; the UI animates nothing, so use the
  // caller's step and keep ImGui off the wall clock.
  ImGui::GetIO().DeltaTime = m_frameSeconds;
  ImGui::NewFrame();
  for (std::size_t index : RoutedOrder()) {
    const UiElement& e = elements[index];
    bool held = std::find(interaction.held.begin(), interaction.held.end(), e.id) !=
                interaction.held.end();
    DrawElement(e, held && e.kind == UiElement::Kind::Button);
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiUiPainter::DrawElement(const UiElement& e, bool held) {
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  Rect r = Scale().ToScreen(e.screenRect);
  Color fillColor = e.color;
  Color textColor = e.textColor;
  if (e.kind == UiElement::Kind::Button && !e.interactable) {
    // The usual disabled look: greyed and half transparent.
    fillColor = Tint(fillColor, 0.78f, 0.5f);
    textColor = Tint(textColor, 1.0f, 0.5f);
  } else if (held) {
    fillColor = Tint(fillColor, 0.78f, 1.0f);
  }

  if (e.kind != UiElement::Kind::Text && fillColor.a > 0) {
    float fill = std::clamp(e.fillAmount, 0.0f, 1.0f);
    if (e.fillRadial) {
      DrawRadial(list, r, fill, ToImColor(fillColor));
    } else if (fill > 0) {
      list->AddRectFilled({r.x, r.y}, {r.x + r.width * fill, r.y + r.height},
                          ToImColor(fillColor));
    }
  }
  if (!e.text.empty()) {
    // A text element's colour is its text colour, as a label has no background.
    Color c = e.kind == UiElement::Kind::Text ? fillColor : textColor;
    DrawText(e, r, e.fontSizePx * Scale().Factor(), c);
  }
}

void ImGuiUiPainter::DrawText(const UiElement& e, const Rect& r, float sizePx, Color color) {
  if (sizePx <= 0.5f || color.a <= 0) return;
  ImFont* font = FontFor(sizePx);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  float wrapWidth = r.width > 0 ? r.width : FLT_MAX;
  float scale = sizePx / font->FontSize;

  // Break into lines first so every line can be aligned on its own.
  std::vector<std::pair<const char*, const char*>>& lines = m_lines;
  lines.clear();
  const char* text = e.text.c_str();
  const char* end = text + e.text.size();
  for (const char* line = text; line < end;) {
    const char* newline = std::find(line, end, '\n');
    const char* cursor = line;
    do {
      const char* brk = font->CalcWordWrapPositionA(scale, cursor, newline, wrapWidth);
      if (brk == cursor) brk = std::min(newline, cursor + 1);  // a word wider than the rect
      lines.emplace_back(cursor, brk);
      cursor = brk;
      while (cursor < newline && *cursor == ' ') ++cursor;
    } while (cursor < newline);
    line = newline + 1;
  }
  if (!e.text.empty() && e.text.back() == '\n') lines.emplace_back(end, end);

  int align = static_cast<int>(e.textAlign);
  int column = align % 3, row = align / 3;
  float blockHeight = sizePx * static_cast<float>(lines.size());
  float y = r.y;
  if (row == 1) y = r.y + (r.height - blockHeight) / 2;
  if (row == 2) y = r.y + r.height - blockHeight;
  for (const auto& [begin, lineEnd] : lines) {
    float width = font->CalcTextSizeA(sizePx, FLT_MAX, 0, begin, lineEnd).x;
    float x = r.x;
    if (column == 1) x = r.x + (r.width - width) / 2;
    if (column == 2) x = r.x + r.width - width;
    list->AddText(font, sizePx, {std::round(x), std::round(y)}, ToImColor(color), begin, lineEnd);
    y += sizePx;
  }
}

}  // namespace fs
