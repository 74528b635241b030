#include "platform/net/http_types.h"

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

}  // namespace fs
