#pragma once
// An HTTP service for runs without networking: every request fails with
// ConnectionError on the next Poll(), as if the machine were offline. It
// keeps the "one callback, inside Poll" contract so callers behave exactly
// as they do on a real network that is down.

#include <deque>
#include <functional>

#include "platform/net/http_service.h"

namespace fs {

class NullHttpService final : public HttpService {
 public:
  RequestId GetText(std::string url, HttpOptions opts, TextCallback done) override;
  RequestId GetImage(std::string url, HttpOptions opts, ImageCallback done) override;
  void Poll() override;
  void Cancel(RequestId id) override;
  [[nodiscard]] size_t InFlight() const override { return m_pending.size(); }

  // Addresses asked for, in order (for traces and tests).
  const std::vector<std::string>& Requested() const { return m_requested; }

 private:
  struct Pending {
    RequestId id = 0;
    std::function<void()> deliver;
  };
  RequestId Queue(std::string url, std::function<void()> deliver);

  std::deque<Pending> m_pending;
  std::vector<std::string> m_requested;
  RequestId m_nextId = 1;
};

}  // namespace fs
