#pragma once
// The engine's HTTP service: GET an address as text or as a decoded image.
// Every request completes exactly once, through its callback, inside a later
// Poll() on the main thread -- never inside GetText/GetImage, never from
// another thread -- unless it is cancelled first. Callers therefore never
// special-case refused addresses or a missing network.

#include <functional>
#include <string>

#include "platform/net/http_types.h"

namespace fs {

class HttpService {
 public:
  using TextCallback = std::function<void(const HttpTextResult&)>;
  using ImageCallback = std::function<void(const HttpImageResult&)>;

  virtual ~HttpService() = default;

  virtual RequestId GetText(std::string url, HttpOptions opts, TextCallback done) = 0;
  virtual RequestId GetImage(std::string url, HttpOptions opts, ImageCallback done) = 0;
  // Called once a frame: moves transfers on without blocking and delivers
  // the completions.
  virtual void Poll() = 0;
  // The request's callback will not be called. Unknown ids are ignored.
  virtual void Cancel(RequestId id) = 0;
  // Requests whose callback is still to come.
  [[nodiscard]] virtual size_t InFlight() const = 0;
};

}  // namespace fs
