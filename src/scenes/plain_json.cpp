#include "scenes/plain_json.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace scenes::detail {

namespace {

// Far deeper than any data file; past it the library reads the file.
constexpr int kMaxDepth = 256;

class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

  bool Document(nlohmann::json& out) {
    if (!Value(out, 0)) return false;
    SkipSpace();
    return m_at == m_end;
  }

 private:
  void SkipSpace() {
    while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
  }

  bool Word(std::string_view word) {
    if (size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  // At the opening quote.
  bool String(std::string& out) {
    const char* start = ++m_at;
    for (; m_at != m_end; ++m_at) {
      const auto c = static_cast<unsigned char>(*m_at);
      if (c == '"') {
        out.assign(start, m_at);
        ++m_at;
        return true;
      }
      // Escapes, control bytes and anything past ASCII: the library's rules.
      if (c < 0x20 || c >= 0x7f || c == '\\') return false;
    }
    return false;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // The library's kinds: a number without a fraction or exponent is an
  // unsigned or (negative) signed integer, any other a double.
  bool Number(nlohmann::json& out) {
    const char* start = m_at;
    if (m_at != m_end && *m_at == '-') ++m_at;
    if (m_at == m_end) return false;
    if (*m_at == '0') {
      ++m_at;
    } else if (*m_at >= '1' && *m_at <= '9') {
      while (m_at != m_end && Digit(*m_at)) ++m_at;
    } else {
      return false;
    }
    bool fractional = false;
    if (m_at != m_end && *m_at == '.') {
      fractional = true;
      const char* digits = ++m_at;
      while (m_at != m_end && Digit(*m_at)) ++m_at;
      if (m_at == digits) return false;
    }
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
      fractional = true;
      ++m_at;
      if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
      const char* digits = m_at;
      while (m_at != m_end && Digit(*m_at)) ++m_at;
      if (m_at == digits) return false;
    }
    // Out of range (an integer past 64 bits, a double past its range or
    // below its smallest) is left to the library.
    if (!fractional && *start == '-') {
      int64_t value = 0;
      const auto [end, ec] = std::from_chars(start, m_at, value);
      if (ec != std::errc() || end != m_at) return false;
      out = value;
    } else if (!fractional) {
      uint64_t value = 0;
      const auto [end, ec] = std::from_chars(start, m_at, value);
      if (ec != std::errc() || end != m_at) return false;
      out = value;
    } else {
      // Correctly rounded, as the library's strtod is.
      double value = 0;
      const auto [end, ec] = std::from_chars(start, m_at, value);
      if (ec != std::errc() || end != m_at) return false;
      out = value;
    }
    return true;
  }

  bool Object(nlohmann::json& out, int depth) {
    ++m_at;
    out = nlohmann::json::object();
    auto& object = out.get_ref<nlohmann::json::object_t&>();
    SkipSpace();
    if (m_at != m_end && *m_at == '}') {
      ++m_at;
      return true;
    }
    std::string key;
    for (;;) {
      SkipSpace();
      if (m_at == m_end || *m_at != '"' || !String(key)) return false;
      SkipSpace();
      if (m_at == m_end || *m_at != ':') return false;
      ++m_at;
      nlohmann::json value;
      if (!Value(value, depth + 1)) return false;
      // The later of two equal keys wins, as with the library.
      object[key] = std::move(value);
      SkipSpace();
      if (m_at == m_end) return false;
      if (*m_at == '}') {
        ++m_at;
        return true;
      }
      if (*m_at++ != ',') return false;
    }
  }

  bool List(nlohmann::json& out, int depth) {
    ++m_at;
    out = nlohmann::json::array();
    auto& list = out.get_ref<nlohmann::json::array_t&>();
    SkipSpace();
    if (m_at != m_end && *m_at == ']') {
      ++m_at;
      return true;
    }
    for (;;) {
      list.emplace_back();
      if (!Value(list.back(), depth + 1)) return false;
      SkipSpace();
      if (m_at == m_end) return false;
      if (*m_at == ']') {
        ++m_at;
        return true;
      }
      if (*m_at++ != ',') return false;
    }
  }

  bool Value(nlohmann::json& out, int depth) {
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (m_at == m_end) return false;
    switch (*m_at) {
      case '{': return Object(out, depth);
      case '[': return List(out, depth);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        if (!Word("true")) return false;
        out = true;
        return true;
      case 'f':
        if (!Word("false")) return false;
        out = false;
        return true;
      case 'n':
        if (!Word("null")) return false;
        out = nullptr;
        return true;
      default: return Number(out);
    }
  }

  const char* m_at;
  const char* m_end;
};

}  // namespace

std::optional<nlohmann::json> ReadPlainJson(std::string_view text) {
  nlohmann::json doc;
  PlainReader reader(text);
  if (!reader.Document(doc)) return std::nullopt;
  return doc;
}

}  // namespace scenes::detail
