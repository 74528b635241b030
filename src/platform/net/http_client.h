#pragma once
// HTTP GET over libcurl's multi interface, for the catalogue, images and any
// other fetch from outside. libcurl is opened when the first client is made
// (curl_library.h); without it every request fails, saying why.
//
// Implements: one multi handle driven from Poll() without ever waiting;
// only http and https, also for redirects (at most HttpOptions::maxRedirects);
// TLS peer and host verification; connect, total and low-speed timeouts;
// byte caps enforced while the body arrives; PNG/JPEG images checked for
// size before decoding (see image_decoder.h); completions delivered from
// Poll() on the calling thread, never from inside a curl callback.
// Does not implement: methods other than GET, request bodies, cookies,
// caching, retries, or content encodings (none is asked for, so a server's
// compressed body cannot expand past the cap).
//
// Owned by whoever runs the frame loop (the engine holds it as its
// HttpService). Not thread-safe: every call comes from the main thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/http_service.h"

namespace fs {

// Where a request to url may be redirected: an https request only to https
// (a redirect must not drop the encryption the address asked for), a plain
// http one to either.
[[nodiscard]] const char* RedirectProtocolsFor(std::string_view url);

class HttpClient final : public HttpService {
 public:
  HttpClient();
  // Cancels every request; no callback is called.
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  RequestId GetText(std::string url, HttpOptions opts, TextCallback done) override;
  RequestId GetImage(std::string url, HttpOptions opts, ImageCallback done) override;
  void Poll() override;
  void Cancel(RequestId id) override;
  [[nodiscard]] size_t InFlight() const override;

  // Why an address is refused before any connection ("" when it is fine):
  // it must parse, name a host, use http or https, and hold no spaces or
  // control characters.
  [[nodiscard]] static std::string RefusalReason(const std::string& url);

 private:
  struct Transfer;
  struct Ready {
    RequestId id = 0;
    std::function<void()> deliver;
  };

  static size_t WriteBody(char* data, size_t size, size_t count, void* user);
  RequestId Start(std::string url, const HttpOptions& opts, bool isImage, TextCallback onText,
                  ImageCallback onImage);
  void Complete(Transfer& transfer, int curlCode);
  void Release(Transfer& transfer);

  void* m_multi = nullptr;  // CURLM*, kept out of this header
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> m_active;
  // Finished, waiting for delivery in the next (or current) Poll.
  std::deque<Ready> m_ready;
  // The batch being delivered right now, so Cancel can reach into it.
  std::deque<Ready>* m_delivering = nullptr;
  size_t m_deliverIndex = 0;
  RequestId m_nextId = 1;
};

}  // namespace fs
