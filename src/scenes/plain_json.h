#pragma once
// A quick reader for the plain JSON our data files are written in: objects,
// lists, numbers, true/false/null and strings of printable ASCII without
// escapes. It builds the same document nlohmann's parser builds (the same
// kinds of number, the last of two equal keys kept) and gives up, returning
// nothing, on anything else: escapes, other bytes, numbers out of range,
// malformed text. The caller then parses with nlohmann, which decides and
// words the error, so what the game accepts and what it says stays the same;
// only the plain case is quicker (the DOM without the library's lexer and
// event machinery: about half the time on the level files).

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace scenes::detail {

[[nodiscard]] std::optional<nlohmann::json> ReadPlainJson(std::string_view text);

}  // namespace scenes::detail
