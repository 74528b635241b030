/*
 * Keeps integers and texts in one ordered map, with the variant's active type recording each key's
 * kind. Both setters store through Put before notifying, so a listener that reads the key back
 * gets the new value.
 */
#include "platform/prefs/memory_prefs_store.h"

namespace fs {

int32_t MemoryPrefsStore::GetInt(std::string_view key, int32_t fallback) {
  auto it = m_values.find(key);
  if (it == m_values.end()) {
    return fallback;
  }
  const int32_t* value = std::get_if<int32_t>(&it->second);
  // A text under this key makes get_if return null, so the wrong kind reads as absent.
  return value ? *value : fallback;
}

void MemoryPrefsStore::SetInt(std::string_view key, int32_t value) {
  Put(key, value);
  NotifyIntWrite(key, value);
}

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view fallback) {
  auto it = m_values.find(key);
  if (it == m_values.end()) {
    return std::string(fallback);
  }
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

void MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
  NotifyTextWrite(key, value);
}

bool MemoryPrefsStore::HasKey(std::string_view key) { return m_values.find(key) != m_values.end(); }

void MemoryPrefsStore::Put(std::string_view key, Value value) {
  auto it = m_values.find(key);
  if (it == m_values.end()) {
    // Lookups compare the view directly; an owning key string is built only for a new key.
    m_values.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

}  // namespace fs
