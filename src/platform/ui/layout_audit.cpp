#include "platform/ui/layout_audit.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "platform/engine/scene_object.h"
#include "platform/ui/ui_input_router.h"

namespace fs {
namespace {

// Advance widths of DejaVu Sans, roughly, in ems: capitals and digits are
// wider than lower case; spaces and punctuation narrower. A character of
// several UTF-8 bytes (an arrow, a degree sign, an icon) counts once, as a
// wide glyph: its lead byte carries the width, the bytes after it none.
float GlyphEms(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0xC0) return 0.9f;
  if (byte >= 0x80) return 0.0f;
  if (c == ' ') return 0.32f;
  if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) return 0.68f;
  if (std::islower(static_cast<unsigned char>(c))) return 0.57f;
  return 0.42f;
}

float WidthOf(std::string_view text, float sizePx) {
  float w = 0;
  for (char c : text) w += GlyphEms(c);
  return w * sizePx;
}

// Lines as the painter breaks them: at newlines, then word by word where a
// line would be wider than the rect.
std::vector<float> LineWidths(const std::string& text, float sizePx, float wrapWidth) {
  std::vector<float> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    float current = 0;
    bool any = false;
    std::size_t pos = 0;
    while (pos <= line.size()) {
      std::size_t space = line.find(' ', pos);
      if (space == std::string_view::npos) space = line.size();
      float word = WidthOf(line.substr(pos, space - pos), sizePx);
      float withSpace = any ? current + WidthOf(" ", sizePx) + word : word;
      if (any && wrapWidth > 0 && withSpace > wrapWidth) {
        lines.push_back(current);
        current = word;
      } else {
        current = withSpace;
      }
      any = true;
      pos = space + 1;
    }
    lines.push_back(current);
    start = end + 1;
  }
  return lines;
}

bool Intersect(const Rect& a, const Rect& b, Rect& out) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Touching edges and rounding slivers are not overlaps.
  if (x1 - x0 < 1.0f || y1 - y0 < 1.0f) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

bool ContainsRect(const Rect& outer, const Rect& inner) {
  const float e = 0.5f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
         inner.y + inner.height <= outer.y + outer.height + e;
}

bool IsOpaque(const UiElement& e) {
  return e.kind != UiElement::Kind::Text && e.color.a >= 0.9f && e.fillAmount >= 1.0f && !e.fillRadial;
}

// A piece of the screen a player reads or presses.
struct Content {
  std::size_t rank;  // position in drawing order
  Rect rect;
  bool button;
  bool clickable;
  const UiElement* element;
};

class Auditor {
 public:
  Auditor(Engine& engine, const std::vector<UiElement>& elements) : m_engine(engine) {
    for (std::size_t index : DrawOrder(elements)) m_order.push_back(&elements[index]);
  }

  std::vector<std::string> Run(const std::vector<ReservedRect>& banners, Vec2 canvas) {
    CollectContent();
    const Rect window{0, 0, canvas.x, canvas.y};
    for (const Content& c : m_content) {
      if (!ContainsRect(window, c.rect)) Report(Describe(c) + " lies partly outside the window");
    }
    for (const ReservedRect& banner : banners) {
      for (const Content& c : m_content) {
        if (c.button && !c.clickable) continue;
        Rect overlap;
        if (Intersect(banner.rect, c.rect, overlap) && !Hidden(overlap, c.rank, m_order.size()))
          Report(banner.name + " covers " + Describe(c));
      }
    }
    for (std::size_t i = 0; i < m_content.size(); ++i) {
      const Content& lower = m_content[i];
      for (std::size_t j = i + 1; j < m_content.size(); ++j) {
        const Content& upper = m_content[j];
        if (Related(*lower.element, *upper.element)) continue;
        Rect overlap;
        if (!Intersect(lower.rect, upper.rect, overlap)) continue;
        if (Hidden(overlap, lower.rank, upper.rank) || Hidden(overlap, upper.rank, m_order.size())) continue;
        Report(Describe(upper) + " lies over " + Describe(lower));
      }
      // Cut by an opaque element drawn later that does not hide it whole.
      for (std::size_t k = lower.rank + 1; k < m_order.size(); ++k) {
        const UiElement& cover = *m_order[k];
        if (!IsOpaque(cover) || Related(*lower.element, cover)) continue;
        Rect overlap;
        if (!Intersect(lower.rect, cover.screenRect, overlap) || ContainsRect(cover.screenRect, lower.rect)) continue;
        if (Hidden(overlap, k, m_order.size())) continue;
        // A modal pop-up may lie over part of a button it has dimmed and
        // disabled; a text cut in two is still broken.
        if (lower.button && Behind(lower.rank, k, window)) continue;
        Report(Describe(lower) + " is cut by " + NameOf(cover));
      }
    }
    return m_findings;
  }

 private:
  void CollectContent() {
    for (std::size_t rank = 0; rank < m_order.size(); ++rank) {
      const UiElement& e = *m_order[rank];
      if (e.kind == UiElement::Kind::Image) continue;
      Content c{rank, e.kind == UiElement::Kind::Text ? TextInkRect(e) : e.screenRect,
                e.kind == UiElement::Kind::Button, e.kind == UiElement::Kind::Button && e.interactable, &e};
      if (c.rect.width < 1 || c.rect.height < 1) continue;
      // Wholly under something opaque: not on the screen at all.
      if (Hidden(c.rect, rank, m_order.size())) continue;
      if (c.button) c.clickable = c.clickable && !Blocked(c.rect, rank);
      m_content.push_back(c);
    }
  }

  // Some opaque element drawn after `after` and before `before` covers r.
  bool Hidden(const Rect& r, std::size_t after, std::size_t before) const {
    for (std::size_t k = after + 1; k < before && k < m_order.size(); ++k)
      if (IsOpaque(*m_order[k]) && ContainsRect(m_order[k]->screenRect, r)) return true;
    return false;
  }

  // A modal backdrop (dimming the whole window and taking its clicks) is
  // drawn between the two ranks.
  bool Behind(std::size_t lower, std::size_t upper, const Rect& window) const {
    for (std::size_t k = lower + 1; k < upper && k < m_order.size(); ++k) {
      const UiElement& e = *m_order[k];
      if (e.blocksInput && e.color.a >= 0.4f && ContainsRect(e.screenRect, window)) return true;
    }
    return false;
  }

  // A later element takes every click aimed at r.
  bool Blocked(const Rect& r, std::size_t rank) const {
    for (std::size_t k = rank + 1; k < m_order.size(); ++k) {
      const UiElement& e = *m_order[k];
      if ((e.blocksInput || e.kind == UiElement::Kind::Button) && ContainsRect(e.screenRect, r)) return true;
    }
    return false;
  }

  SceneObject ObjectOf(const UiElement& e) const { return SceneObject(&m_engine, e.object); }

  // One holds the other (a button and its label), or they are one object.
  bool Related(const UiElement& a, const UiElement& b) const {
    if (a.object.IsNull() || b.object.IsNull()) return false;
    if (a.object == b.object) return true;
    auto holds = [&](ObjectId outer, SceneObject inner) {
      for (SceneObject o = inner.Parent(); o.IsAlive(); o = o.Parent())
        if (o.Id() == outer) return true;
      return false;
    };
    return holds(a.object, ObjectOf(b)) || holds(b.object, ObjectOf(a));
  }

  std::string NameOf(const UiElement& e) const {
    if (e.object.IsNull()) return "the '" + e.text + "' control";
    return std::string(ObjectOf(e).Name());
  }

  std::string Describe(const Content& c) const {
    if (c.button) return "button " + NameOf(*c.element);
    return "text " + NameOf(*c.element) + " \"" + c.element->text.substr(0, 24) + "\"";
  }

  void Report(std::string finding) {
    if (m_seen.insert(finding).second) m_findings.push_back(std::move(finding));
  }

  Engine& m_engine;
  std::vector<const UiElement*> m_order;
  std::vector<Content> m_content;
  std::vector<std::string> m_findings;
  std::set<std::string> m_seen;
};

}  // namespace

Rect TextInkRect(const UiElement& text) {
  const Rect& r = text.screenRect;
  float size = text.fontSizePx;
  std::vector<float> lines = LineWidths(text.text, size, r.width);
  float width = 0;
  for (float w : lines) width = std::max(width, w);
  float height = size * static_cast<float>(lines.size());
  int align = static_cast<int>(text.textAlign);
  int column = align % 3, row = align / 3;
  float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) / 2 : r.x + r.width - width;
  float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - height) / 2 : r.y + r.height - height;
  return {x, y, width, height};
}

std::vector<std::string> AuditLayout(Engine& engine, const std::vector<UiElement>& elements,
                                     const std::vector<ReservedRect>& banners, Vec2 canvasSize) {
  return Auditor(engine, elements).Run(banners, canvasSize);
}

}  // namespace fs
