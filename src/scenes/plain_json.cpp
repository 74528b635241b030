#include "scenes/plain_json.h"

#include <charconv>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace scenes::detail {

double JsonValue::Double() const {
  switch (m_kind) {
    case Kind::Integer: return static_cast<double>(m_signed);
    case Kind::Unsigned: return static_cast<double>(m_unsigned);
    default: return m_double;
  }
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (!IsObject()) return nullptr;
  for (const JsonMember* m = end(); m != begin();) {
    --m;
    if (m->Key() == key) return &m->value;
  }
  return nullptr;
}

// Builds a document's arrays. A list's items and an object's members must lie
// side by side, but a value's own lists are finished before it is, so each
// container gathers its direct entries on a stack and moves them into the
// document when it closes. Until the document is complete its arrays may
// still move, so values refer to their chars, items and members by offset;
// Finish turns the offsets into pointers.
class JsonBuilder {
 public:
  explicit JsonBuilder(JsonDocument& doc) : m_doc(doc) {}

  static JsonValue Scalar(JsonValue::Kind kind) {
    JsonValue v;
    v.m_kind = kind;
    return v;
  }
  static JsonValue Bool(bool b) {
    JsonValue v = Scalar(JsonValue::Kind::Bool);
    v.m_bool = b;
    return v;
  }
  static JsonValue Signed(int64_t i) {
    JsonValue v = Scalar(JsonValue::Kind::Integer);
    v.m_signed = i;
    return v;
  }
  static JsonValue Unsigned(uint64_t u) {
    JsonValue v = Scalar(JsonValue::Kind::Unsigned);
    v.m_unsigned = u;
    return v;
  }
  static JsonValue Double(double d) {
    JsonValue v = Scalar(JsonValue::Kind::Float);
    v.m_double = d;
    return v;
  }
  // Chars at offset in the document's text.
  static JsonValue String(size_t offset, size_t length) {
    JsonValue v = Scalar(JsonValue::Kind::String);
    v.m_count = static_cast<uint32_t>(length);
    v.m_offset = offset;
    return v;
  }

  size_t ListMark() const { return m_items.size(); }
  size_t ObjectMark() const { return m_entries.size(); }
  void AddItem(const JsonValue& v) { m_items.push_back(v); }
  void AddMember(const JsonValue& key, const JsonValue& value) { m_entries.push_back({key, value}); }

  JsonValue CloseList(size_t mark) {
    JsonValue v = Scalar(JsonValue::Kind::List);
    v.m_count = static_cast<uint32_t>(m_items.size() - mark);
    v.m_offset = m_doc.m_values.size();
    m_doc.m_values.insert(m_doc.m_values.end(), m_items.begin() + static_cast<std::ptrdiff_t>(mark), m_items.end());
    m_items.resize(mark);
    return v;
  }

  JsonValue CloseObject(size_t mark) {
    JsonValue v = Scalar(JsonValue::Kind::Object);
    v.m_count = static_cast<uint32_t>(m_entries.size() - mark);
    v.m_offset = m_doc.m_members.size();
    m_doc.m_members.insert(m_doc.m_members.end(), m_entries.begin() + static_cast<std::ptrdiff_t>(mark),
                           m_entries.end());
    m_entries.resize(mark);
    return v;
  }

  void Finish(const JsonValue& root) {
    for (JsonValue& v : m_doc.m_values) Fix(v);
    for (JsonMember& m : m_doc.m_members) {
      Fix(m.key);
      Fix(m.value);
    }
    m_doc.m_root = root;
    Fix(m_doc.m_root);
  }

 private:
  void Fix(JsonValue& v) const {
    switch (v.m_kind) {
      case JsonValue::Kind::String: v.m_chars = m_doc.m_text->data() + v.m_offset; break;
      case JsonValue::Kind::List: v.m_items = m_doc.m_values.data() + v.m_offset; break;
      case JsonValue::Kind::Object: v.m_members = m_doc.m_members.data() + v.m_offset; break;
      default: break;
    }
  }

  JsonDocument& m_doc;
  std::vector<JsonValue> m_items;
  std::vector<JsonMember> m_entries;
};

namespace {

// Far deeper than any data file; past it the library reads the file.
constexpr int kMaxDepth = 256;

class PlainReader {
 public:
  PlainReader(const std::string& text, JsonBuilder& build)
      : m_begin(text.data()), m_at(text.data()), m_end(text.data() + text.size()), m_build(build) {}

  bool Document(JsonValue& out) {
    if (!Value(out, 0)) return false;
    SkipSpace();
    return m_at == m_end;
  }

 private:
  // Space, tab, line feed and carriage return: one test of a bit each.
  static bool Space(char c) {
    constexpr uint64_t kSpaces = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kSpaces >> u) & 1) != 0;
  }

  void SkipSpace() {
    while (m_at != m_end && Space(*m_at)) ++m_at;
  }

  bool Word(std::string_view word) {
    if (size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  // At the opening quote. The chars are the file's own: no escapes to undo.
  bool String(JsonValue& out) {
    const char* start = ++m_at;
    for (; m_at != m_end; ++m_at) {
      const auto c = static_cast<unsigned char>(*m_at);
      if (c == '"') {
        out = JsonBuilder::String(size_t(start - m_begin), size_t(m_at - start));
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
  bool Number(JsonValue& out) {
    const char* start = m_at;
    const bool negative = *m_at == '-';
    if (negative) ++m_at;
    if (m_at == m_end) return false;
    // The digits as one whole number as they are passed (it wraps past 19
    // digits, but is only used up to 15).
    uint64_t digits = 0;
    int digitCount = 0;
    auto take = [&] {
      digits = digits * 10 + uint64_t(*m_at - '0');
      ++digitCount;
      ++m_at;
    };
    if (*m_at == '0') {
      take();
    } else if (*m_at >= '1' && *m_at <= '9') {
      while (m_at != m_end && Digit(*m_at)) take();
    } else {
      return false;
    }
    int fractionDigits = -1;
    if (m_at != m_end && *m_at == '.') {
      const char* first = ++m_at;
      while (m_at != m_end && Digit(*m_at)) take();
      if (m_at == first) return false;
      fractionDigits = int(m_at - first);
    }
    bool exponent = false;
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
      exponent = true;
      ++m_at;
      if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
      const char* first = m_at;
      while (m_at != m_end && Digit(*m_at)) ++m_at;
      if (m_at == first) return false;
    }
    const bool fractional = fractionDigits >= 0 || exponent;
    // Most numbers of a level file are short decimals ("-22.0", "200.25").
    // One of at most 15 digits without an exponent is its digits, a whole
    // number a double holds exactly, over a power of ten a double holds
    // exactly too; one division, which rounds correctly, then gives the
    // correctly rounded value from_chars and strtod give.
    if (fractional && !exponent && digitCount <= 15) {
      static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double value = double(digits) / kPowers[fractionDigits];
      out = JsonBuilder::Double(negative ? -value : value);
      return true;
    }
    // Out of range (an integer past 64 bits, a double past its range or
    // below its smallest) is left to the library.
    if (!fractional && negative) {
      int64_t value = 0;
      const auto [end, ec] = std::from_chars(start, m_at, value);
      if (ec != std::errc() || end != m_at) return false;
      out = JsonBuilder::Signed(value);
    } else if (!fractional) {
      uint64_t value = 0;
      const auto [end, ec] = std::from_chars(start, m_at, value);
      if (ec != std::errc() || end != m_at) return false;
      out = JsonBuilder::Unsigned(value);
    } else {
      // Correctly rounded, as the library's strtod is.
      double value = 0;
      const auto [end, ec] = std::from_chars(start, m_at, value);
      if (ec != std::errc() || end != m_at) return false;
      out = JsonBuilder::Double(value);
    }
    return true;
  }

  bool Object(JsonValue& out, int depth) {
    ++m_at;
    const size_t mark = m_build.ObjectMark();
    SkipSpace();
    if (m_at != m_end && *m_at == '}') {
      ++m_at;
      out = m_build.CloseObject(mark);
      return true;
    }
    for (;;) {
      SkipSpace();
      JsonValue key;
      if (m_at == m_end || *m_at != '"' || !String(key)) return false;
      SkipSpace();
      if (m_at == m_end || *m_at != ':') return false;
      ++m_at;
      JsonValue value;
      if (!Value(value, depth + 1)) return false;
      m_build.AddMember(key, value);
      SkipSpace();
      if (m_at == m_end) return false;
      if (*m_at == '}') {
        ++m_at;
        out = m_build.CloseObject(mark);
        return true;
      }
      if (*m_at++ != ',') return false;
    }
  }

  bool List(JsonValue& out, int depth) {
    ++m_at;
    const size_t mark = m_build.ListMark();
    SkipSpace();
    if (m_at != m_end && *m_at == ']') {
      ++m_at;
      out = m_build.CloseList(mark);
      return true;
    }
    for (;;) {
      JsonValue item;
      if (!Value(item, depth + 1)) return false;
      m_build.AddItem(item);
      SkipSpace();
      if (m_at == m_end) return false;
      if (*m_at == ']') {
        ++m_at;
        out = m_build.CloseList(mark);
        return true;
      }
      if (*m_at++ != ',') return false;
    }
  }

  bool Value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (m_at == m_end) return false;
    switch (*m_at) {
      case '{': return Object(out, depth);
      case '[': return List(out, depth);
      case '"': return String(out);
      case 't':
        if (!Word("true")) return false;
        out = JsonBuilder::Bool(true);
        return true;
      case 'f':
        if (!Word("false")) return false;
        out = JsonBuilder::Bool(false);
        return true;
      case 'n':
        if (!Word("null")) return false;
        out = JsonBuilder::Scalar(JsonValue::Kind::Null);
        return true;
      default: return Number(out);
    }
  }

  const char* m_begin;
  const char* m_at;
  const char* m_end;
  JsonBuilder& m_build;
};

// The library's document, copied; its strings go into the new document's text.
JsonValue Convert(const nlohmann::json& v, int depth, std::string& text, JsonBuilder& build) {
  using T = nlohmann::json::value_t;
  auto string = [&](const std::string& s) {
    const size_t offset = text.size();
    text += s;
    return JsonBuilder::String(offset, s.size());
  };
  switch (v.type()) {
    case T::boolean: return JsonBuilder::Bool(v.get<bool>());
    case T::number_integer: return JsonBuilder::Signed(v.get<int64_t>());
    case T::number_unsigned: return JsonBuilder::Unsigned(v.get<uint64_t>());
    case T::number_float: return JsonBuilder::Double(v.get<double>());
    case T::string: return string(v.get_ref<const std::string&>());
    case T::array: {
      const size_t mark = build.ListMark();
      // Deeper than any reader looks, a list or object keeps its kind (all a
      // message says of it) but not its entries, so no file can exhaust the
      // stack here.
      if (depth < kMaxDepth)
        for (const nlohmann::json& item : v) build.AddItem(Convert(item, depth + 1, text, build));
      return build.CloseList(mark);
    }
    case T::object: {
      const size_t mark = build.ObjectMark();
      if (depth < kMaxDepth)
        for (const auto& [key, value] : v.items()) {
          const JsonValue k = string(key);
          build.AddMember(k, Convert(value, depth + 1, text, build));
        }
      return build.CloseObject(mark);
    }
    default: return JsonBuilder::Scalar(JsonValue::Kind::Null);
  }
}

}  // namespace

std::optional<JsonDocument> ReadPlainJson(std::shared_ptr<const std::string> text) {
  JsonDocument doc;
  doc.m_text = std::move(text);
  // Room for the level files' values at once: about one list item per 12
  // bytes and one member per 32 (pages not written are never touched).
  doc.m_values.reserve(doc.m_text->size() / 12);
  doc.m_members.reserve(doc.m_text->size() / 32);
  JsonBuilder build(doc);
  PlainReader reader(*doc.m_text, build);
  JsonValue root;
  if (!reader.Document(root)) return std::nullopt;
  build.Finish(root);
  return doc;
}

JsonDocument FromLibrary(const nlohmann::json& parsed) {
  JsonDocument doc;
  auto text = std::make_shared<std::string>();
  doc.m_text = text;
  JsonBuilder build(doc);
  const JsonValue root = Convert(parsed, 0, *text, build);
  build.Finish(root);
  return doc;
}

}  // namespace scenes::detail
