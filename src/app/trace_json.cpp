#include "app/trace_json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace fs::app::trace_json {

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // nlohmann's own shortest-digits routine (the one its dump calls): digits
  // of another algorithm differ from it in rare cases, and the trace must not.
  char buf[64];
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendInteger(std::string& out, int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendInteger(std::string& out, uint64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

namespace {

void AppendEscapedAscii(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (c <= 0x1F) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    out.append(escaped, sizeof escaped);
    return;
  }
  out += static_cast<char>(c);
}

}  // namespace

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  // Bytes of a sequence are copied as they come and taken back if it turns out
  // malformed; a byte that breaks a sequence is read again on its own (it may
  // begin the next one), while a byte that cannot begin one is replaced itself.
  size_t lastWhole = out.size();
  int pending = 0;  // continuation bytes the current sequence still needs
  unsigned char low = 0x80, high = 0xBF;  // the range its next byte must lie in
  auto replace = [&] {
    out.resize(lastWhole);
    out += "\xEF\xBF\xBD";
    lastWhole = out.size();
    pending = 0;
    low = 0x80;
    high = 0xBF;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (pending > 0) {
      if (c < low || c > high) {
        replace();
        --i;
        continue;
      }
      out += static_cast<char>(c);
      low = 0x80;
      high = 0xBF;
      if (--pending == 0) lastWhole = out.size();
      continue;
    }
    if (c < 0x80) {
      AppendEscapedAscii(out, c);
      lastWhole = out.size();
      continue;
    }
    // Lead bytes, with the second-byte limits that rule out overlong forms,
    // surrogates and code points past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
      pending = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      pending = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      pending = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      replace();
      continue;
    }
    out += static_cast<char>(c);
  }
  if (pending > 0) replace();
  out += '"';
}

}  // namespace fs::app::trace_json
