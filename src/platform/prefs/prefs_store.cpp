/*
 * Passes writes to the listener as text, if one is set.
 */
#include "platform/prefs/prefs_store.h"

#include <charconv>

namespace fs {

void PrefsStore::NotifyTextWrite(std::string_view key, std::string_view value) {
  if (m_writeListener) {
    m_writeListener(key, value);
  }
}

void PrefsStore::NotifyIntWrite(std::string_view key, int32_t value) {
  if (!m_writeListener) {
    return;
  }
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 16 bytes always hold a 32-bit decimal
  // to_chars writes no terminator, so the length comes from `end`: -2147483648 gives 11
  // characters.
  m_writeListener(key, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

}  // namespace fs
