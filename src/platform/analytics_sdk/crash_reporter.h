#pragma once
// The crash-reporting half of the analytics SDK: the fatal-exception setting
// and the custom keys a crash report would carry. Stores them only; it
// installs no handler and writes no report. Safe from any thread, because the
// game flips the setting from the dependency check's completion.
//
// Like the real service it bounds what it keeps: at most kMaxKeys keys (new
// ones past that are dropped, existing ones still update) and values cut to
// kMaxValueBytes.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fs::analytics {

class CrashReporter {
 public:
  static constexpr size_t kMaxKeys = 64;
  static constexpr size_t kMaxValueBytes = 1024;

  void SetReportUncaughtExceptionsAsFatal(bool value);
  [[nodiscard]] bool ReportUncaughtExceptionsAsFatal() const;

  void SetCustomKey(std::string_view key, std::string_view value);
  [[nodiscard]] std::optional<std::string> CustomKey(std::string_view key) const;
  [[nodiscard]] std::map<std::string, std::string, std::less<>> CustomKeys() const;

 private:
  mutable std::mutex m_mutex;
  bool m_fatal = false;
  std::map<std::string, std::string, std::less<>> m_keys;
};

}  // namespace fs::analytics
