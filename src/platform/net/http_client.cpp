/*
 * Fetches texts and images over HTTP without blocking, on one curl multi handle that Poll drives.
 * Start checks the address, sets up a Transfer and parks it in m_active; WriteBody collects its
 * bytes while Poll runs curl, and Complete turns the finished transfer into a callback queued in
 * m_ready. Refused requests join the same queue, so callbacks run from Poll and never from inside
 * GetText or GetImage. Nothing moves unless Poll is called repeatedly. Cancel and InFlight must
 * look in three places: the running transfers, the queue, and the batch Poll is delivering.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <cassert>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/net/curl_library.h"
#include "platform/net/image_decoder.h"

namespace fs {

namespace {

constexpr const char* kAllowedProtocols = "http,https";

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

// Only once a multi handle exists, which needs the library open.
const CurlApi& Api() { return *Curl(); }

long ToMilliseconds(double seconds) {
  // Negated so that NaN takes this branch too, as no comparison with it is true.
  if (!(seconds > 0.0)) return 1;  // 0 would mean "no timeout" to curl
  // Capped at a day before scaling: 86400 s becomes 86,400,000 ms, which fits even a 32-bit long.
  // 2.5 s becomes 2500.
  return static_cast<long>(std::min(seconds, 86400.0) * 1000.0);
}

// Sorts curl's codes by who is at fault: the address or the server's answer, the data received, or
// (by default, so timeouts and failed lookups too) the connection. CURLE_OK is provisional, since
// Complete still looks at the HTTP code and decodes images.
HttpStatus Classify(CURLcode code, bool overCap, bool notImage) {
  switch (code) {
    case CURLE_OK:
      return HttpStatus::Success;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
      return HttpStatus::ProtocolError;
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpStatus::DataProcessingError;
    // WriteBody aborts a transfer by returning an error, which curl reports as this code. The
    // flags tell those deliberate stops from other write failures.
    case CURLE_WRITE_ERROR:
      return overCap || notImage ? HttpStatus::DataProcessingError : HttpStatus::ConnectionError;
    default:
      return HttpStatus::ConnectionError;
  }
}

}  // namespace

const char* RedirectProtocolsFor(std::string_view url) {
  constexpr std::string_view kHttps = "https:";
  const bool https = url.size() >= kHttps.size() && std::equal(kHttps.begin(), kHttps.end(), url.begin(), [](char a, char b) {
                       return a == std::tolower(static_cast<unsigned char>(b));
                     });
  return https ? "https" : kAllowedProtocols;
}

// Everything one running request needs. curl keeps raw pointers to this object and to errorBuffer,
// so it must stay at one address until Release has cleaned up the easy handle.
struct HttpClient::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  std::string url;
  HttpOptions opts;
  bool isImage = false;
  size_t maxBytes = 0;
  std::string body;
  bool overCap = false;
  bool sniffed = false;
  bool notImage = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  TextCallback onText;
  ImageCallback onImage;
};

// Runs inside curl_multi_perform: only stores bytes and raises flags; the
// result is built later in Poll.
size_t HttpClient::WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // The body never outgrows maxBytes, so the subtraction cannot wrap, whereas adding the sizes
  // might. With a cap of 100 and 90 bytes held, a chunk of 10 fits exactly and one of 11 stops the
  // transfer with nothing appended.
  if (bytes > t.maxBytes - t.body.size()) {
    t.overCap = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t.body.append(data, bytes);
  // Stop a non-image download after its first bytes instead of taking the
  // whole cap's worth of it.
  if (t.isImage && !t.sniffed && t.body.size() >= kImageSniffBytes) {
    // Checked once, on the first chunk that brings the body to kImageSniffBytes. A shorter body is
    // never sniffed and is left for DecodeImage to judge.
    t.sniffed = true;
    const auto* first = reinterpret_cast<const uint8_t*>(t.body.data());
    if (SniffImageFormat({first, t.body.size()}) == ImageFormat::Unknown) {
      t.notImage = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  return bytes;
}

HttpClient::HttpClient() {
  // Without libcurl every request fails, saying why (see Start).
  if (const CurlApi* curl = Curl()) {
    m_multi = curl->multi_init();
    assert(m_multi && "curl_multi_init failed: is memory available?");
  }
}

HttpClient::~HttpClient() {
  // The easy handles leave the multi handle before it is cleaned up. Requests still running or
  // queued are dropped without their callbacks.
  for (auto& [id, transfer] : m_active) Release(*transfer);
  m_active.clear();
  if (m_multi) Api().multi_cleanup(Multi(m_multi));
}

// Returns an empty string when the address may be fetched, otherwise the reason for the refusal
// message. The cheap character checks come first and need no curl.
std::string HttpClient::RefusalReason(const std::string& url) {
  if (url.empty()) return "empty address";
  // Read as unsigned so that bytes from 0x80 up, such as those of UTF-8 letters, are not taken for
  // negative values below 0x20.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return "address holds a space or control character";
  }
  const CurlApi* curl = Curl();
  if (!curl) return CurlLibraryError();
  CURLU* parsed = curl->url();
  if (!parsed) return "out of memory";
  std::string reason;
  char* scheme = nullptr;
  char* host = nullptr;
  if (curl->url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    reason = "malformed address";
  } else if (curl->url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
             (std::string_view(scheme) != "http" && std::string_view(scheme) != "https")) {
    reason = "only http and https addresses are fetched";
  } else if (curl->url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
    reason = "address names no host";
  }
  // Each exit after parsing comes through here. Either string may still be null, which curl_free
  // accepts.
  curl->free(scheme);
  curl->free(host);
  curl->url_cleanup(parsed);
  return reason;
}

RequestId HttpClient::GetText(std::string url, HttpOptions opts, TextCallback done) {
  return Start(std::move(url), opts, false, std::move(done), nullptr);
}

RequestId HttpClient::GetImage(std::string url, HttpOptions opts, ImageCallback done) {
  return Start(std::move(url), opts, true, nullptr, std::move(done));
}

RequestId HttpClient::Start(std::string url, const HttpOptions& opts, bool isImage,
                            TextCallback onText, ImageCallback onImage) {
  // Refused requests use up an id as well, so the caller can cancel them like others.
  const RequestId id = m_nextId++;

  // Queues the failure for a later Poll instead of calling back at once, so the caller has its id
  // before hearing of it. It moves the callbacks out of Start's parameters, so it can serve only
  // once, and only while they still hold them.
  auto refuse = [&](HttpStatus status, std::string message) {
    if (isImage) {
      HttpImageResult result{status, 0, std::move(message), {}};
      m_ready.push_back({id, [cb = std::move(onImage), result = std::move(result)] {
                           if (cb) cb(result);
                         }});
    } else {
      HttpTextResult result{status, 0, std::move(message), {}};
      m_ready.push_back({id, [cb = std::move(onText), result = std::move(result)] {
                           if (cb) cb(result);
                         }});
    }
    return id;
  };

  if (!m_multi) return refuse(HttpStatus::ConnectionError, "cannot fetch " + url + ": " + CurlLibraryError());
  if (std::string reason = RefusalReason(url); !reason.empty()) {
    return refuse(HttpStatus::ProtocolError, "refused " + url + ": " + reason);
  }
  CURL* easy = Api().easy_init();
  if (!easy) return refuse(HttpStatus::ConnectionError, "could not create a transfer");

  // On the heap, so that moving the owning pointer into m_active leaves the addresses given to
  // curl below valid.
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = id;
  t.easy = easy;
  t.url = std::move(url);
  t.opts = opts;
  t.isImage = isImage;
  t.maxBytes = isImage ? opts.maxImageBytes : opts.maxTextBytes;
  t.onText = std::move(onText);
  t.onImage = std::move(onImage);

  Api().easy_setopt(easy, CURLOPT_URL, t.url.c_str());
  Api().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  Api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  Api().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocolsFor(t.url));
  Api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  Api().easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, opts.maxRedirects)));
  Api().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  Api().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  Api().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(opts.connectTimeoutSeconds));
  Api().easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(opts.totalTimeoutSeconds));
  // Zero would switch curl's stall check off, so both the speed and the time are held to at least
  // 1.
  Api().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, opts.lowSpeedBytesPerSecond));
  Api().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, opts.lowSpeedSeconds));
  // An announced length over the cap fails before the body starts; bodies
  // without one are caught in WriteBody.
  Api().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<size_t>(t.maxBytes, INT64_MAX)));
  // Error statuses end the transfer without their body: it is never used.
  Api().easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  // Signals would be unsafe with the rest of the game's threads.
  Api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  Api().easy_setopt(easy, CURLOPT_USERAGENT, "Farestage/" FS_VERSION);
  Api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  Api().easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  Api().easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
  Api().easy_setopt(easy, CURLOPT_PRIVATE, &t);

  if (Api().multi_add_handle(Multi(m_multi), easy) != CURLM_OK) {
    Api().easy_cleanup(easy);
    t.easy = nullptr;
    // The callbacks went into the transfer above; refuse takes them from the parameters, so
    // without this the caller would never hear of the failure.
    onText = std::move(t.onText);
    onImage = std::move(t.onImage);
    return refuse(HttpStatus::ConnectionError, "could not start the transfer");
  }
  m_active.emplace(id, std::move(transfer));
  return id;
}

void HttpClient::Poll() {
  // A callback that polls again would deliver out of order; the outer
  // Poll finishes the batch.
  if (m_delivering) return;

  if (m_multi) {
    int running = 0;
    Api().multi_perform(Multi(m_multi), &running);
    int left = 0;
    while (CURLMsg* msg = Api().multi_info_read(Multi(m_multi), &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      Api().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &transfer);
      // Copied before Complete, which removes the easy handle and thereby invalidates msg.
      const CURLcode code = msg->data.result;
      if (transfer) Complete(*transfer, code);
    }
  }

  // Callbacks run after every curl call of this frame is over, so they may
  // start or cancel requests freely. Requests they start come next Poll.
  std::deque<Ready> batch;
  batch.swap(m_ready);
  m_delivering = &batch;
  // The position is a member so that Cancel and InFlight, called from a callback, can tell
  // delivered entries from waiting ones.
  for (m_deliverIndex = 0; m_deliverIndex < batch.size(); ++m_deliverIndex) {
    // Moved out so that the callback and its result, perhaps a whole image, are freed after this
    // step rather than with the batch.
    std::function<void()> deliver = std::move(batch[m_deliverIndex].deliver);
    batch[m_deliverIndex].deliver = nullptr;
    if (deliver) deliver();
  }
  m_delivering = nullptr;
  m_deliverIndex = 0;
}

// Queues the result and then destroys the transfer, so t is dangling once this returns. As Poll
// calls it before taking its batch, the callback runs in that same Poll.
void HttpClient::Complete(Transfer& t, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  long httpCode = 0;
  Api().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &httpCode);

  HttpStatus status = Classify(code, t.overCap, t.notImage);
  std::string error;
  // Our own stops are tested first, because curl's text for them would speak only of a failed
  // write.
  if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    error = "body exceeds " + std::to_string(t.maxBytes) + " bytes";
  } else if (t.notImage) {
    error = "not a PNG or JPEG image";
  } else if (code == CURLE_HTTP_RETURNED_ERROR) {
    error = "HTTP " + std::to_string(httpCode);
  } else if (code != CURLE_OK) {
    // The buffer starts empty and curl may leave it so; the general text for the code then stands
    // in.
    error = t.errorBuffer[0] ? t.errorBuffer : Api().easy_strerror(code);
  } else if (httpCode >= 400) {
    status = HttpStatus::ProtocolError;
    error = "HTTP " + std::to_string(httpCode);
  }

  Ready ready{t.id, nullptr};
  if (t.isImage) {
    HttpImageResult result{status, httpCode, std::move(error), {}};
    if (status == HttpStatus::Success) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(t.body.data());
      ImageDecodeResult decoded = DecodeImage(std::span(bytes, t.body.size()), t.opts.maxImageSide);
      if (decoded.ok) {
        result.image = std::move(decoded.image);
      } else {
        // A download can succeed and still not decode: the status changes, while the HTTP code
        // stays what the server sent, such as 200.
        result.status = HttpStatus::DataProcessingError;
        result.error = std::move(decoded.error);
      }
    }
    ready.deliver = [cb = std::move(t.onImage), result = std::move(result)] {
      if (cb) cb(result);
    };
  } else {
    HttpTextResult result{status, httpCode, std::move(error), {}};
    if (status == HttpStatus::Success) result.text = std::move(t.body);
    ready.deliver = [cb = std::move(t.onText), result = std::move(result)] {
      if (cb) cb(result);
    };
  }
  m_ready.push_back(std::move(ready));

  // Copied because erasing the entry destroys t.
  const RequestId id = t.id;
  Release(t);
  m_active.erase(id);
}

// Detaches the easy handle from the multi handle before freeing it, the order curl requires. A
// second call does nothing, as easy is null by then.
void HttpClient::Release(Transfer& t) {
  if (!t.easy) return;
  Api().multi_remove_handle(Multi(m_multi), t.easy);
  Api().easy_cleanup(t.easy);
  t.easy = nullptr;
}

// After this the request's callback will not run, unless it is already running. An unknown or
// finished id is ignored.
void HttpClient::Cancel(RequestId id) {
  if (auto it = m_active.find(id); it != m_active.end()) {
    Release(*it->second);
    m_active.erase(it);
    return;
  }
  std::erase_if(m_ready, [id](const Ready& r) { return r.id == id; });
  if (m_delivering) {
    for (size_t i = m_deliverIndex + 1; i < m_delivering->size(); ++i) {
      // Emptied rather than erased, so that Poll's index stays right: if entry 1 of 4 is running
      // and entry 3 is cancelled, Poll still reaches 3 and skips it.
      if ((*m_delivering)[i].id == id) (*m_delivering)[i].deliver = nullptr;
    }
  }
}

// Counts requests whose callback is still to come, including refused ones. The callback now
// running is not counted: from the first of a batch of three, the batch adds two, less those
// cancelled.
size_t HttpClient::InFlight() const {
  size_t count = m_active.size() + m_ready.size();
  if (m_delivering) {
    for (size_t i = m_deliverIndex + 1; i < m_delivering->size(); ++i) {
      if ((*m_delivering)[i].deliver) ++count;
    }
  }
  return count;
}

}  // namespace fs
