#include "platform/net/null_http_service.h"

#include <algorithm>
#include <utility>

namespace fs {

namespace {
constexpr const char* kOffline = "networking is switched off";
}

RequestId NullHttpService::Queue(std::string url, std::function<void()> deliver) {
  m_requested.push_back(std::move(url));
  const RequestId id = m_nextId++;
  m_pending.push_back({id, std::move(deliver)});
  return id;
}

RequestId NullHttpService::GetText(std::string url, HttpOptions, TextCallback done) {
  return Queue(std::move(url), [done = std::move(done)] {
    HttpTextResult result;
    result.error = kOffline;
    if (done) done(result);
  });
}

RequestId NullHttpService::GetImage(std::string url, HttpOptions, ImageCallback done) {
  return Queue(std::move(url), [done = std::move(done)] {
    HttpImageResult result;
    result.error = kOffline;
    if (done) done(result);
  });
}

void NullHttpService::Poll() {
  // Only what was queued before this Poll completes now; requests made by a
  // callback wait for the next one, as they would on a real network.
  if (m_pending.empty()) return;
  const RequestId lastDue = m_pending.back().id;
  while (!m_pending.empty() && m_pending.front().id <= lastDue) {
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    next.deliver();
  }
}

void NullHttpService::Cancel(RequestId id) {
  std::erase_if(m_pending, [id](const Pending& p) { return p.id == id; });
}

}  // namespace fs
