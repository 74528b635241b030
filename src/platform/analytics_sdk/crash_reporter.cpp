/*
 * Holds the fatal flag and custom keys under one mutex, and getters return copies, so no reference
 * to guarded data leaves the lock.
 */
#include "platform/analytics_sdk/crash_reporter.h"

#include <algorithm>

namespace fs::analytics {

void CrashReporter::SetReportUncaughtExceptionsAsFatal(bool value) {
  std::lock_guard lock(m_mutex);
  m_fatal = value;
}

bool CrashReporter::ReportUncaughtExceptionsAsFatal() const {
  std::lock_guard lock(m_mutex);
  return m_fatal;
}

void CrashReporter::SetCustomKey(std::string_view key, std::string_view value) {
  // Cut on a character boundary so a long UTF-8 value stays valid.
  size_t cut = std::min(value.size(), kMaxValueBytes);
  // value[cut] exists only when something is cut. With 1025 bytes ending in a two-byte character,
  // cut starts at 1024 on its second byte and steps back to 1023, dropping the whole character.
  if (cut < value.size()) {
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  }
  const std::string_view kept = value.substr(0, cut);
  std::lock_guard lock(m_mutex);
  // Looked up before the limit is tested, so a full map still updates its existing keys.
  auto it = m_keys.find(key);
  if (it != m_keys.end()) {
    it->second.assign(kept);
    return;
  }
  if (m_keys.size() >= kMaxKeys) {
    return;
  }
  m_keys.emplace(std::string(key), std::string(kept));
}

std::optional<std::string> CrashReporter::CustomKey(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_keys.find(key);
  if (it == m_keys.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::map<std::string, std::string, std::less<>> CrashReporter::CustomKeys() const {
  std::lock_guard lock(m_mutex);
  return m_keys;
}

}  // namespace fs::analytics
