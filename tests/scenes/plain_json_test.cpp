#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenes/plain_json.h"

namespace scenes::detail {
namespace {

// The library's document for one of ours: each kind of number as its own
// kind, and equal keys assigned in the file's order, as the library's parser
// does.
nlohmann::json ToLibrary(const JsonValue& v) {
  switch (v.GetKind()) {
    case JsonValue::Kind::Null: return nullptr;
    case JsonValue::Kind::Bool: return v.Bool();
    case JsonValue::Kind::Integer: return v.Signed();
    case JsonValue::Kind::Unsigned: return v.Unsigned();
    case JsonValue::Kind::Float: return v.Double();
    case JsonValue::Kind::String: return std::string(v.Text());
    case JsonValue::Kind::List: {
      nlohmann::json list = nlohmann::json::array();
      for (size_t i = 0; i < v.Size(); ++i) list.push_back(ToLibrary(v[i]));
      return list;
    }
    case JsonValue::Kind::Object: {
      nlohmann::json object = nlohmann::json::object();
      for (const JsonMember& m : v) object[std::string(m.Key())] = ToLibrary(m.value);
      return object;
    }
  }
  return nullptr;
}

// The quick reader must build exactly the library's document: the same
// values and the same kinds of number (an unsigned, a signed or a double
// prints differently, so the dumps are compared too); so must the copy of
// the library's own document.
void ExpectSameAsLibrary(const std::string& text) {
  const nlohmann::json expected = nlohmann::json::parse(text);
  const std::optional<JsonDocument> plain = ReadPlainJson(text);
  ASSERT_TRUE(plain.has_value()) << text;
  EXPECT_EQ(ToLibrary(plain->Root()), expected) << text;
  EXPECT_EQ(ToLibrary(plain->Root()).dump(), expected.dump()) << text;
  EXPECT_EQ(ToLibrary(FromLibrary(expected).Root()).dump(), expected.dump()) << text;
}

TEST(PlainJson, ReadsPlainDocumentsAsTheLibraryDoes) {
  const std::vector<std::string> documents = {
      R"({"mode": 1, "levels": [{"name": "L1", "timeLevels": 63.0, "road": [], "props": {}}]})",
      " \t\r\n[1, -2, 0, -0, 3.5, -0.0, 1e3, 1E-3, 2.5e+10, -7.25E-2, 0.1, 100000000000000000000.5]\n ",
      "[18446744073709551615, -9223372036854775808, 9223372036854775807, 4294967296]",
      "[1.7976931348623157e308, 2.2250738585072014e-308, 0.30000000000000004, 123456.789e-3]",
      // short decimals, read by one division, and the longest and shortest near them
      "[0.1, -0.0, 2.675, 12345678901234.5, 1234567890123456.5, 0.000000000000001, 9.999999999999999, 0.0000000000000001]",
      R"({"a": true, "b": false, "c": null, "d": "", "e": "Welcome to Farestage! It's 5 o'clock."})",
      R"({"same": 1, "other": [2], "same": {"later": "wins"}})",
      R"([[[[[]]]], {}, [{}], {"x": {"y": {"z": [0]}}}])",
      "42",
      "\"just text\"",
      "-12.5",
      "null",
  };
  for (const std::string& text : documents) ExpectSameAsLibrary(text);

  // Looking a key up finds the later of two, as the library keeps it.
  const std::optional<JsonDocument> twice = ReadPlainJson(R"({"same": 1, "other": [2], "same": {"later": "wins"}})");
  ASSERT_TRUE(twice.has_value());
  const JsonValue* same = twice->Root().Find("same");
  ASSERT_NE(same, nullptr);
  ASSERT_TRUE(same->IsObject());
  ASSERT_NE(same->Find("later"), nullptr);
  EXPECT_EQ(same->Find("later")->Text(), "wins");
  EXPECT_EQ(twice->Root().Find("absent"), nullptr);
}

// What only the library reads (escapes, other bytes) is copied from its
// document whole, strings included.
TEST(PlainJson, CopiesWhatOnlyTheLibraryReads) {
  for (const std::string text : {R"({"say": "a \"quoted\" word", "z": ["caf\u00e9", 1, -2, 0.5], "a": {}})",
                                 "[\"caf\xc3\xa9\", {\"n\": null, \"t\": true}]"}) {
    const nlohmann::json parsed = nlohmann::json::parse(text);
    EXPECT_EQ(ToLibrary(FromLibrary(parsed).Root()).dump(), parsed.dump()) << text;
  }
}

// What it does not read itself it hands back, whether the library would
// then accept it (escapes, other bytes, numbers past its range) or not.
TEST(PlainJson, GivesUpOnAnythingButPlainValidJson) {
  const std::vector<std::string> texts = {
      // valid, but for the library to read
      R"(["a \"quoted\" word"])", R"(["caf\u00e9"])", "[\"caf\xc3\xa9\"]", "[\"\x7f\"]",
      "\xef\xbb\xbf[1]", "[18446744073709551616]", "[-9223372036854775809]", "[1e400]", "[-1e400]",
      // not JSON at all
      "", "   ", "[1,]", "{\"a\": 1,}", "[01]", "[1.]", "[.5]", "[-]", "[+1]", "[1e]", "[1e+]", "[tru]",
      "[nul]", "[\"open]", "{\"a\" 1}", "{a: 1}", "[1] [2]", "[1] x", "// note\n[1]", "[\"tab\tinside\"]",
      "{\"a\": 1", "[1, 2", "[NaN]", "[Infinity]", "['single']",
  };
  for (const std::string& text : texts) EXPECT_FALSE(ReadPlainJson(text).has_value()) << text;
}

TEST(PlainJson, ReadsTheGamesOwnDataFilesAsTheLibraryDoes) {
  for (const char* name : {"game.json", "levels/city.json", "levels/parking.json", "levels/impossible.json"}) {
    std::ifstream in(std::string(FS_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE(name);
    ExpectSameAsLibrary(text.str());
  }
}

// Seeded random documents with numbers written every way a generator or a
// hand might write them.
TEST(PlainJson, RandomDocumentsMatchTheLibrary) {
  std::mt19937_64 rng(20);
  auto number = [&] {
    char buf[64];
    const double magnitude = std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(rng),
                                        std::uniform_int_distribution<int>(-80, 80)(rng));
    const double v = (rng() & 1) ? -magnitude : magnitude;
    switch (rng() % 6) {
      case 0: std::snprintf(buf, sizeof buf, "%.17g", v); break;
      case 1: std::snprintf(buf, sizeof buf, "%g", v); break;
      case 2: std::snprintf(buf, sizeof buf, "%.3e", v); break;
      case 3: std::snprintf(buf, sizeof buf, "%.1f", std::fmod(v, 1e6)); break;
      case 4: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(rng() >> (rng() % 63))); break;
      default: std::snprintf(buf, sizeof buf, "-%llu", static_cast<unsigned long long>(rng() >> (1 + rng() % 62))); break;
    }
    return std::string(buf);
  };
  std::function<std::string(int)> value = [&](int depth) -> std::string {
    const int kind = int(rng() % (depth > 4 ? 3 : 5));
    if (kind == 0) return number();
    if (kind == 1) return "\"k" + std::to_string(rng() % 50) + " text\"";
    if (kind == 2) return (rng() & 1) ? "true" : "null";
    std::string out = kind == 3 ? "[" : "{";
    const int n = int(rng() % 5);
    for (int i = 0; i < n; ++i) {
      if (i) out += (rng() & 1) ? "," : " ,\n ";
      if (kind == 4) out += "\"f" + std::to_string(rng() % 6) + "\": ";
      out += value(depth + 1);
    }
    return out + (kind == 3 ? "]" : "}");
  };
  for (int i = 0; i < 2000; ++i) {
    const std::string text = value(0);
    const nlohmann::json expected = nlohmann::json::parse(text);
    const std::optional<JsonDocument> plain = ReadPlainJson(text);
    ASSERT_TRUE(plain.has_value()) << text;
    ASSERT_EQ(ToLibrary(plain->Root()).dump(), expected.dump()) << text;
  }
}

}  // namespace
}  // namespace scenes::detail
