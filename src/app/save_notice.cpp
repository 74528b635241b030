/*
 * Keeps at most one message about the saves and turns it into a coloured strip near the foot of
 * the canvas until its time runs out. Posting only stores the text and marks it pending; the next
 * drawing call stamps the start time, so the full duration counts from the first frame that can
 * show it.
 */
#include "app/save_notice.h"

namespace app {

void SaveNotice::Post(std::string_view message) {
  m_message = std::string(message);
  // The wording picks both colour and duration: without this exact, case-sensitive phrase a
  // message counts as a recovery.
  m_failure = message.find("could not") != std::string_view::npos;
  m_pending = true;
  m_since.reset();
}

std::optional<fs::UiElement> SaveNotice::Element(double realSeconds, fs::Vec2 canvas) {
  if (m_pending) {
    m_pending = false;
    m_since = realSeconds;
  }
  if (!m_since) return std::nullopt;
  if (realSeconds - *m_since >= (m_failure ? kFailureSeconds : kRecoverySeconds)) {
    m_since.reset();
    return std::nullopt;
  }
  fs::UiElement e;
  e.kind = fs::UiElement::Kind::Image;
  const float width = canvas.x * 0.7f, height = 44;
  e.screenRect = {(canvas.x - width) / 2, canvas.y - height - 12, width, height};
  e.color = m_failure ? fs::Color{0.55f, 0.08f, 0.08f, 0.92f} : fs::Color{0.1f, 0.4f, 0.15f, 0.92f};
  e.text = m_message;
  e.textColor = {1, 1, 1, 1};
  e.fontSizePx = 20;
  // Above the game's screens and the advertisement placeholders.
  e.order = (1 << 20) + 8;
  e.blocksInput = false;
  return e;
}

}  // namespace app
