#pragma once
// A prefs store held in memory only: the twin used by tests and the fallback
// when no file can be opened. Nothing survives the object. Save() does nothing.

#include <map>
#include <string>
#include <variant>

#include "platform/prefs/prefs_store.h"

namespace fs {

class MemoryPrefsStore : public PrefsStore {
 public:
  using Value = std::variant<int32_t, std::string>;

  int32_t GetInt(std::string_view key, int32_t fallback = 0) override;
  void SetInt(std::string_view key, int32_t value) override;
  std::string GetString(std::string_view key, std::string_view fallback = "") override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  void Save() override {}

  // Number of keys of either kind.
  [[nodiscard]] size_t Size() const { return m_values.size(); }
  // Every key in byte order, for dumps and tests.
  [[nodiscard]] const std::map<std::string, Value, std::less<>>& Values() const { return m_values; }

  // Writes without telling the listener: used by stores that load their own
  // saved state into this one.
  void Put(std::string_view key, Value value);

 private:
  std::map<std::string, Value, std::less<>> m_values;
};

}  // namespace fs
