/*
 * Gives each status a fixed name and judges an address's shape from its characters alone, without
 * parsing it in full.
 */
#include "platform/net/http_types.h"

#include <cctype>

namespace fs {

std::string_view HttpStatusName(HttpStatus status) {
  switch (status) {
    case HttpStatus::Success: return "Success";
    case HttpStatus::ConnectionError: return "ConnectionError";
    case HttpStatus::ProtocolError: return "ProtocolError";
    case HttpStatus::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

bool IsFetchableUrl(std::string_view url) {
  if (url.empty()) return false;
  for (char c : url) {
    // Without the cast, a byte from 0x80 up could be negative where char is signed and be refused
    // as a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = url.substr(colon + 1);
  return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
}

}  // namespace fs
