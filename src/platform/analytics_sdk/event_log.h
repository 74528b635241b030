#pragma once
// The analytics SDK's event sink: an in-memory list of recent events, a
// listener for the trace, and optionally a JSON Lines file, one object
// {"t": seconds, "event": name} per line, appended and flushed per event so a
// crash loses nothing already logged. Names are escaped by nlohmann-json;
// bytes that are not valid UTF-8 are replaced, never thrown over.
//
// Main thread only.

#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sdk/analytics_types.h"

namespace fs::analytics {

struct LogFileStatus {
  bool ok = true;
  std::string error;
};

class EventLog {
 public:
  explicit EventLog(size_t memoryLimit);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Opens (creating it and its folder if needed) the file events are appended
  // to. On failure the log stays memory-only and the status says why.
  [[nodiscard]] LogFileStatus OpenFile(const std::filesystem::path& path);

  // Keeps the event, tells the listener, and writes it to the file. A write
  // failure is kept in FileStatus; later events still try.
  void Append(double t, std::string_view name);

  // What this device holds, newest first, at most maxCount events: the file's
  // last events (read from its final kTailBytes, so a file grown over years
  // costs no more) or, with no file, the ones in memory. Lines that do not
  // read as an event are skipped.
  [[nodiscard]] std::vector<LoggedEvent> Recorded(size_t maxCount) const;
  // Empties the file and the memory. On failure the status says why and
  // false is returned; the memory is emptied regardless.
  [[nodiscard]] bool Clear();
  static constexpr size_t kTailBytes = size_t{256} << 10;

  // The most recent events, oldest first, at most memoryLimit of them.
  [[nodiscard]] const std::deque<LoggedEvent>& Events() const { return m_events; }
  [[nodiscard]] const LogFileStatus& FileStatus() const { return m_status; }
  void SetListener(std::function<void(const LoggedEvent&)> listener) {
    m_listener = std::move(listener);
  }

  // One line of the file, without its newline.
  [[nodiscard]] static std::string ToJsonLine(double t, std::string_view name);

 private:
  size_t m_memoryLimit;
  std::deque<LoggedEvent> m_events;
  std::function<void(const LoggedEvent&)> m_listener;
  std::FILE* m_file = nullptr;
  std::filesystem::path m_path;
  LogFileStatus m_status;
};

}  // namespace fs::analytics
