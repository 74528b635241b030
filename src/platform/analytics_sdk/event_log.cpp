#include "platform/analytics_sdk/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  m_file = ::fdopen(fd, "a");
  if (!m_file) {
    m_status = {false, "cannot open " + path.string() + ": " + std::strerror(errno)};
    ::close(fd);
    return m_status;
  }
  m_status = {};
  return m_status;
}

std::string EventLog::ToJsonLine(double t, std::string_view name) {
  nlohmann::ordered_json line;
  line["t"] = t;
  line["event"] = std::string(name);
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventLog::Append(double t, std::string_view name) {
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
    m_status = {false, std::string("cannot write the events file: ") + std::strerror(errno)};
    std::clearerr(m_file);
  }
}

}  // namespace fs::analytics
