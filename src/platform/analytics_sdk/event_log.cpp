/*
 * Records each event in a bounded memory queue, hands it to a listener and appends it to a file as
 * one JSON line. Without an open file the log works from memory alone. Recorded reads the file
 * back through a separate stream, which relies on Append flushing every line.
 */
#include "platform/analytics_sdk/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace fs::analytics {

EventLog::EventLog(size_t memoryLimit) : m_memoryLimit(memoryLimit) {}

EventLog::~EventLog() {
  if (m_file) {
    std::fclose(m_file);
  }
}

LogFileStatus EventLog::OpenFile(const std::filesystem::path& path) {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      m_status = {false, "cannot create folder " + path.parent_path().string() + ": " +
                             ec.message()};
      return m_status;
    }
  }
  // Append-only and private to the player: what they did is nobody else's.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    m_status = {false, "cannot open " + path.string() + ": " + std::strerror(errno)};
    return m_status;
  }
  // On success the stream owns fd, and fclose closes both; on failure fd must still be closed by
  // hand.
  m_file = ::fdopen(fd, "a");
  if (!m_file) {
    m_status = {false, "cannot open " + path.string() + ": " + std::strerror(errno)};
    ::close(fd);
    return m_status;
  }
  m_path = path;
  m_status = {};
  return m_status;
}

std::vector<LoggedEvent> EventLog::Recorded(size_t maxCount) const {
  std::vector<LoggedEvent> out;
  if (!m_file) {
    for (auto it = m_events.rbegin(); it != m_events.rend() && out.size() < maxCount; ++it) out.push_back(*it);
    return out;
  }
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return out;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Only the last kTailBytes are read, which bounds the work on a long file; a shorter file is
  // read from its start.
  const std::streamoff start = size > std::streamoff(kTailBytes) ? size - std::streamoff(kTailBytes) : 0;
  in.seekg(start);
  std::string line;
  // A read that starts inside a line drops that partial line.
  if (start > 0) std::getline(in, line);
  std::deque<LoggedEvent> kept;
  while (std::getline(in, line)) {
    // With exceptions off, a damaged line parses to a discarded value, which is not an object and
    // is skipped.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) continue;
    auto name = j.find("event");
    auto t = j.find("t");
    if (name == j.end() || !name->is_string()) continue;
    kept.push_back(LoggedEvent{t != j.end() && t->is_number() ? t->get<double>() : 0.0, name->get<std::string>()});
    // Keeps a sliding window of the newest events: with maxCount 2, a file holding a, b, c leaves
    // b, c, returned as c, b. A maxCount of 0 leaves nothing.
    if (kept.size() > maxCount) kept.pop_front();
  }
  out.assign(kept.rbegin(), kept.rend());
  return out;
}

bool EventLog::Clear() {
  // Memory is emptied first, so it stays empty even when truncating the file fails.
  m_events.clear();
  if (!m_file) return true;
  // The file stays open for appending: with O_APPEND the next event is
  // written at the new end, the start of the file.
  if (std::fflush(m_file) != 0 || ::ftruncate(::fileno(m_file), 0) != 0) {
    m_status = {false, "cannot empty " + m_path.string() + ": " + std::strerror(errno)};
    return false;
  }
  return true;
}

std::string EventLog::ToJsonLine(double t, std::string_view name) {
  nlohmann::ordered_json line;
  line["t"] = t;
  line["event"] = std::string(name);
  // The replace handler substitutes invalid UTF-8 in a name, where the default would throw. Line
  // breaks are escaped, so each event stays on one line.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventLog::Append(double t, std::string_view name) {
  // A limit of 0 keeps nothing in memory, yet the listener and file still get the event. Otherwise
  // the oldest event makes room for the new one.
  if (m_memoryLimit > 0) {
    if (m_events.size() >= m_memoryLimit) {
      m_events.pop_front();
    }
    m_events.push_back(LoggedEvent{t, std::string(name)});
  }
  if (m_listener) {
    m_listener(LoggedEvent{t, std::string(name)});
  }
  if (!m_file) {
    return;
  }
  std::string text = ToJsonLine(t, name);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
      std::fflush(m_file) != 0) {
    // The status stays failed after later good writes, until OpenFile sets it again. Clearing the
    // stream's error lets the next event be tried.
    m_status = {false, std::string("cannot write the events file: ") + std::strerror(errno)};
    std::clearerr(m_file);
  }
}

}  // namespace fs::analytics
