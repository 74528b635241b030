#pragma once
// JSON text for trace lines, appended to a caller's buffer so that a line costs
// no allocation once the buffer has grown. The text is exactly what
// nlohmann::json's compact dump wrote for the same values (the trace's format
// before this writer, which tests and older traces rely on):
// - doubles in the shortest form that reads back, with ".0" on whole numbers
//   ("0.0", "0.5", "1e-05", "1e+16"); NaN and infinities as null;
// - strings with \" \\ \b \f \n \r \t, other control bytes as \u00xx, all
//   else as given; each malformed UTF-8 sequence becomes U+FFFD, so a stray
//   byte from a file or a name never breaks a line.

#include <cstdint>
#include <string>
#include <string_view>

namespace fs::app::trace_json {

void AppendNumber(std::string& out, double value);
void AppendInteger(std::string& out, int64_t value);
void AppendInteger(std::string& out, uint64_t value);
void AppendString(std::string& out, std::string_view text);

}  // namespace fs::app::trace_json
