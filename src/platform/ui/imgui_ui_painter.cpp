#include "platform/ui/imgui_ui_painter.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "platform/ui/ui_icons.h"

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

// Corner radius of a panel or button on screen: soft, never more than a
// quarter of the short side (so a thin bar stays a bar). Rects that span
// the screen either way (backdrops, dimmers, bands) keep square corners.
float Rounding(const Rect& r, float scale) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (r.width >= display.x - 1 || r.height >= display.y - 1) return 0;
  return std::min(10.0f * scale, std::min(r.width, r.height) / 4);
}

// A button's raised edge under its face, darker, in canvas units: thin, so
// the face keeps the button's colour almost to its corners.
float LipHeight(const Rect& canvasRect) { return std::min(4.0f, canvasRect.height * 0.06f); }

Color Greyed(Color c) {
  const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  auto mix = [&](float v) { return v * 0.35f + (grey * 0.8f + 0.1f) * 0.65f; };
  return {mix(c.r), mix(c.g), mix(c.b), c.a * 0.75f};
}

// The icons of ui_icons.h as shapes, centred in the rect at the text's size.
bool DrawIcon(ImDrawList* list, std::string_view text, const Rect& r, float sizePx, ImU32 color) {
  const ImVec2 c{r.x + r.width / 2, r.y + r.height / 2};
  const float h = sizePx * 0.8f;
  if (text == icons::kLeft || text == icons::kRight) {
    const float w = h * 0.85f;
    const float dir = text == icons::kLeft ? -1.0f : 1.0f;
    // The centroid on the centre line, so the arrow looks centred.
    const float tip = c.x + dir * w * 2 / 3, back = c.x - dir * w / 3;
    list->AddTriangleFilled({tip, c.y}, {back, c.y - h / 2}, {back, c.y + h / 2}, color);
    return true;
  }
  if (text == icons::kSteerLeft || text == icons::kSteerRight) {
    // An arc over the top from one side to the other, drawn for the right
    // turn and mirrored for the left, with the head at its lower end.
    const float mirror = text == icons::kSteerLeft ? -1.0f : 1.0f;
    const float radius = h * 0.42f, thick = h * 0.16f;
    const ImVec2 centre{c.x, c.y + h * 0.12f};
    const float a0 = kPi * 1.0f, a1 = kPi * 1.8f;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
      const float a = a0 + (a1 - a0) * float(i) / float(steps);
      list->PathLineTo({centre.x + mirror * radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    list->PathStroke(color, 0, thick);
    const ImVec2 end{centre.x + mirror * radius * std::cos(a1), centre.y + radius * std::sin(a1)};
    const ImVec2 along{-mirror * std::sin(a1), std::cos(a1)};  // the way the arc goes on
    const ImVec2 out{mirror * std::cos(a1), std::sin(a1)};
    const float head = h * 0.36f, wide = h * 0.26f;
    list->AddTriangleFilled({end.x + along.x * head, end.y + along.y * head},
                            {end.x + out.x * wide, end.y + out.y * wide}, {end.x - out.x * wide, end.y - out.y * wide},
                            color);
    return true;
  }
  if (text == icons::kBlinkLeft || text == icons::kBlinkRight) {
    const float dir = text == icons::kBlinkLeft ? -1.0f : 1.0f;
    const float w = h * 1.1f, head = w * 0.5f, shaft = h * 0.38f;
    const float tip = c.x + dir * w / 2, neck = tip - dir * head, tail = c.x - dir * w / 2;
    list->AddTriangleFilled({tip, c.y}, {neck, c.y - h / 2}, {neck, c.y + h / 2}, color);
    list->AddRectFilled({std::min(neck, tail), c.y - shaft / 2}, {std::max(neck, tail) + 0.5f, c.y + shaft / 2}, color);
    return true;
  }
  if (text == icons::kCheck) {
    const float s = h * 0.5f;
    const ImVec2 points[] = {{c.x - s * 0.8f, c.y}, {c.x - s * 0.2f, c.y + s * 0.6f}, {c.x + s * 0.85f, c.y - s * 0.65f}};
    list->AddPolyline(points, 3, color, 0, h * 0.17f);
    return true;
  }
  if (text == icons::kLock) {
    // The body in the lower part, the shackle an arch above it.
    const float w = h * 0.8f, bodyTop = c.y - h * 0.05f;
    list->AddRectFilled({c.x - w / 2, bodyTop}, {c.x + w / 2, c.y + h / 2}, color, h * 0.1f);
    const float radius = w * 0.3f, thick = h * 0.13f;
    list->PathLineTo({c.x - radius, bodyTop});
    list->PathArcTo({c.x, bodyTop - h * 0.12f}, radius, kPi, 2 * kPi, 12);
    list->PathLineTo({c.x + radius, bodyTop});
    list->PathStroke(color, 0, thick);
    return true;
  }
  if (text == icons::kPause) {
    const float bar = h * 0.3f, gap = h * 0.24f;
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side < 0 ? c.x - gap / 2 - bar : c.x + gap / 2;
      list->AddRectFilled({x0, c.y - h / 2}, {x0 + bar, c.y + h / 2}, color, bar * 0.25f);
    }
    return true;
  }
  return false;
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
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2190, 0x21FF, 0x2300, 0x23FF, 0x25A0, 0x25FF, 0};
    for (float size : {16.0f, 32.0f, 64.0f}) {
      ImFont* font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, nullptr, kRanges);
      if (font) painter->m_fonts.emplace_back(size, font);
    }
    // Headings in the bold face beside the regular one, when it is there.
    std::filesystem::path bold = std::filesystem::path(fontPath).replace_filename("DejaVuSans-Bold.ttf");
    if (std::filesystem::is_regular_file(bold, ec)) {
      for (float size : {32.0f, 64.0f}) {
        ImFont* font = io.Fonts->AddFontFromFileTTF(bold.c_str(), size, nullptr, kRanges);
        if (font) painter->m_boldFonts.emplace_back(size, font);
      }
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

ImFont* ImGuiUiPainter::FontFor(float sizePx, bool bold) const {
  const auto& fonts = bold && !m_boldFonts.empty() ? m_boldFonts : m_fonts;
  for (const auto& [baked, font] : fonts)
    if (baked >= sizePx) return font;
  return fonts.back().second;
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
  const float scale = Scale().Factor();
  Rect r = Scale().ToScreen(e.screenRect);
  const bool button = e.kind == UiElement::Kind::Button;
  const bool disabled = button && !e.interactable;
  Color fillColor = e.color;
  Color textColor = e.textColor;
  if (disabled) {
    // Greyed and a little see-through: plainly not for pressing now.
    fillColor = Greyed(fillColor);
    textColor = Tint(textColor, 1.0f, 0.55f);
  } else if (held) {
    fillColor = Tint(fillColor, 0.8f, 1.0f);
  }

  if (e.kind != UiElement::Kind::Text && fillColor.a > 0) {
    float fill = std::clamp(e.fillAmount, 0.0f, 1.0f);
    const float rounding = Rounding(r, scale);
    if (e.fillRadial) {
      DrawRadial(list, r, fill, ToImColor(fillColor));
    } else if (fill > 0 && button && !disabled) {
      // A raised key: a darker edge along the bottom that the face sinks
      // onto while it is held.
      const float lip = LipHeight(e.screenRect) * scale;
      const float sink = held ? lip : 0;
      list->AddRectFilled({r.x, r.y + lip}, {r.x + r.width * fill, r.y + r.height},
                          ToImColor(Tint(fillColor, 0.62f, 1.0f)), rounding);
      list->AddRectFilled({r.x, r.y + sink}, {r.x + r.width * fill, r.y + r.height - lip + sink},
                          ToImColor(fillColor), rounding);
    } else if (fill > 0) {
      // A partly filled bar keeps the full rect's rounding on its left end.
      list->AddRectFilled({r.x, r.y}, {r.x + r.width * fill, r.y + r.height}, ToImColor(fillColor),
                          std::min(rounding, r.width * fill / 2));
    }
  }
  if (held && button && !disabled && fillColor.a <= 0) {
    // A see-through touch area over a pad's picture (a pedal, a steering
    // pad): held, the pad under it darkens and its top edge shades, as if
    // it had sunk under the finger, so a thumb that slid off shows at once.
    const float rounding = Rounding(r, scale);
    const float edge = std::max(2.0f, LipHeight(e.screenRect) * scale * 1.5f);
    list->AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, ToImColor({0, 0, 0, 0.3f}), rounding);
    list->AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + edge}, ToImColor({0, 0, 0, 0.35f}), rounding,
                        ImDrawFlags_RoundCornersTop);
  }
  if (!e.text.empty()) {
    // A text element's colour is its text colour, as a label has no background.
    Color c = e.kind == UiElement::Kind::Text ? fillColor : textColor;
    DrawText(e, r, e.fontSizePx * scale, c);
  }
}

void ImGuiUiPainter::DrawText(const UiElement& e, const Rect& r, float sizePx, Color color) {
  if (sizePx <= 0.5f || color.a <= 0) return;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  if (DrawIcon(list, e.text, r, sizePx, ToImColor(color))) return;
  // The hierarchy: headings (titles, the clock, big numbers) bold, body and
  // button text regular. Light headings get a soft shadow so they read over
  // the 3D view as well as over a panel.
  const bool heading = e.fontSizePx >= 34;
  ImFont* font = FontFor(sizePx, heading);
  const bool shadow = heading && e.kind == UiElement::Kind::Text && std::min({color.r, color.g, color.b}) > 0.7f;
  const float shadowOffset = std::max(1.0f, std::round(sizePx * 0.045f));
  const ImU32 shadowColor = ToImColor({0, 0, 0, 0.45f * color.a});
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
    if (shadow)
      list->AddText(font, sizePx, {std::round(x) + shadowOffset, std::round(y) + shadowOffset}, shadowColor, begin,
                    lineEnd);
    list->AddText(font, sizePx, {std::round(x), std::round(y)}, ToImColor(color), begin, lineEnd);
    y += sizePx;
  }
}

}  // namespace fs
