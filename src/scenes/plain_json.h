#pragma once
// The document the data files are read into, and a quick reader for the
// plain JSON they are written in: objects, lists, numbers, true/false/null
// and strings of printable ASCII without escapes.
//
// The document holds the same values nlohmann's parser would build (the same
// kinds of number, the later of two equal keys found), but in a few flat
// arrays instead of a tree of maps, vectors and strings: reading a level file
// allocates a handful of blocks instead of one per value, and ending it frees
// them at once. That was three quarters of a level file's load.
//
// The reader gives up, returning nothing, on anything else: escapes, other
// bytes, numbers out of range, malformed text. The caller then parses with
// nlohmann, which decides and words the error, and converts what it accepts
// (FromLibrary), so what the game accepts and what it says stays the same.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace scenes::detail {

struct JsonMember;

// One value of a document; valid while its document lives.
class JsonValue {
 public:
  // The library's kinds: a number without a fraction or exponent is Unsigned
  // when it has no sign and Integer when negative; any other is Float.
  enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, List, Object };

  Kind GetKind() const { return m_kind; }
  bool IsObject() const { return m_kind == Kind::Object; }
  bool IsList() const { return m_kind == Kind::List; }
  bool IsString() const { return m_kind == Kind::String; }
  bool IsBool() const { return m_kind == Kind::Bool; }
  bool IsNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Unsigned || m_kind == Kind::Float; }
  bool IsWholeNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Unsigned; }

  // Each only for its kind (the numbers convert as the library's get<>() does).
  bool Bool() const { return m_bool; }
  double Double() const;
  int64_t Signed() const { return m_kind == Kind::Unsigned ? static_cast<int64_t>(m_unsigned) : m_signed; }
  uint64_t Unsigned() const { return m_kind == Kind::Integer ? static_cast<uint64_t>(m_signed) : m_unsigned; }
  std::string_view Text() const { return {m_chars, m_count}; }

  // Entries of a list or an object (0 for any other kind).
  size_t Size() const { return IsList() || IsObject() ? m_count : 0; }
  // A list's item.
  const JsonValue& operator[](size_t i) const { return m_items[i]; }
  // An object's entries, in the order of the file (equal keys included).
  const JsonMember* begin() const { return m_members; }
  const JsonMember* end() const;
  // An object's value for key (the later of equal keys), or null.
  const JsonValue* Find(std::string_view key) const;

 private:
  friend class JsonBuilder;
  Kind m_kind = Kind::Null;
  uint32_t m_count = 0;  // a string's length, a list's or object's entries
  union {
    bool m_bool;
    int64_t m_signed;
    uint64_t m_unsigned;
    double m_double;
    const char* m_chars;
    const JsonValue* m_items;
    const JsonMember* m_members;
    // Where the chars, items or members will be, while the document grows.
    size_t m_offset = 0;
  };
};

struct JsonMember {
  std::string_view Key() const { return key.Text(); }
  JsonValue key;  // a string
  JsonValue value;
};

inline const JsonMember* JsonValue::end() const { return m_members + (IsObject() ? m_count : 0); }

// Owns the values; they stay where they are when the document is moved.
class JsonDocument {
 public:
  const JsonValue& Root() const { return m_root; }

 private:
  friend class JsonBuilder;
  friend std::optional<JsonDocument> ReadPlainJson(std::shared_ptr<const std::string> text);
  friend JsonDocument FromLibrary(const nlohmann::json& doc);
  // The strings' chars (the file itself for the quick reader).
  std::shared_ptr<const std::string> m_text;
  std::vector<JsonValue> m_values;
  std::vector<JsonMember> m_members;
  JsonValue m_root;
};

// The document keeps the text (its strings are the text's own chars).
[[nodiscard]] std::optional<JsonDocument> ReadPlainJson(std::shared_ptr<const std::string> text);
[[nodiscard]] inline std::optional<JsonDocument> ReadPlainJson(std::string_view text) {
  return ReadPlainJson(std::make_shared<const std::string>(text));
}
// The same document from one the library parsed.
[[nodiscard]] JsonDocument FromLibrary(const nlohmann::json& doc);

}  // namespace scenes::detail
