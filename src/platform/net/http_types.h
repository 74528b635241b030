#pragma once
// Requests, options and results of the HTTP service. Plain data, shared by
// the libcurl client and the null service.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// Identifies one request for Cancel(). Zero is never handed out.
using RequestId = uint64_t;

enum class HttpStatus {
  Success,
  // Could not connect, or the connection broke or timed out.
  ConnectionError,
  // The server answered with status >= 400, redirected too often or to a
  // scheme we refuse, or the address itself was refused.
  ProtocolError,
  // The body was too large, or not an image we accept.
  DataProcessingError,
};

std::string_view HttpStatusName(HttpStatus status);

// Whether an address has the shape the client fetches: http or https (any
// case), "//" and a host, no space or control character. A cheap check for
// data read from outside, such as a catalogue's image links; the client
// still checks each address in full when asked to fetch it.
[[nodiscard]] bool IsFetchableUrl(std::string_view url);

// Limits for one request. The defaults are safe for untrusted servers; tests
// shorten the timeouts.
struct HttpOptions {
  double connectTimeoutSeconds = 10.0;
  double totalTimeoutSeconds = 20.0;
  // Abort when fewer than lowSpeedBytesPerSecond arrive for lowSpeedSeconds
  // in a row, so a trickling server cannot hold a request open.
  long lowSpeedBytesPerSecond = 64;
  long lowSpeedSeconds = 8;
  int maxRedirects = 5;
  // Counted while receiving; the transfer stops once a cap is passed.
  size_t maxTextBytes = size_t{1} << 20;
  size_t maxImageBytes = size_t{2} << 20;
  // Checked from the image header before any pixel is decoded.
  int maxImageSide = 2048;
};

// A decoded image: rows top to bottom, four bytes (RGBA8) a pixel.
struct HttpImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

struct HttpTextResult {
  HttpStatus status = HttpStatus::ConnectionError;
  long httpCode = 0;  // 0 when no response arrived
  std::string error;  // empty on success
  std::string text;
};

struct HttpImageResult {
  HttpStatus status = HttpStatus::ConnectionError;
  long httpCode = 0;
  std::string error;
  HttpImage image;
};

}  // namespace fs
