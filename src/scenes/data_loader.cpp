#include "scenes/data_loader.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenes/data_reader.h"
#include "scenes/plain_json.h"

namespace scenes {
namespace {

// Our files are well under a megabyte; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

struct ParsedFile {
  std::optional<detail::JsonDocument> doc;
  std::string error;
};

// Line and column (from 1) of a byte offset, for parse errors.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// The field a failed parse had reached, e.g. "props.arrows[0].count", found
// by parsing again with a callback that follows the keys and list positions.
// Only run after a failure, so loading pays nothing for it.
std::string PathAtFailure(const std::string& text) {
  struct Frame {
    bool list;
    std::string key;
    size_t index = 0;
  };
  std::vector<Frame> frames;
  auto finishedValue = [&] {
    if (!frames.empty() && frames.back().list) ++frames.back().index;
  };
  auto follow = [&](int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    switch (event) {
      case nlohmann::json::parse_event_t::object_start: frames.push_back({false, {}}); break;
      case nlohmann::json::parse_event_t::array_start: frames.push_back({true, {}}); break;
      case nlohmann::json::parse_event_t::key:
        if (!frames.empty() && parsed.is_string()) frames.back().key = parsed.get<std::string>();
        break;
      case nlohmann::json::parse_event_t::object_end:
      case nlohmann::json::parse_event_t::array_end:
        if (!frames.empty()) frames.pop_back();
        finishedValue();
        break;
      case nlohmann::json::parse_event_t::value: finishedValue(); break;
    }
    // Only the position matters, so no value is kept; the lists and objects
    // are, since the parser reports no end for one it was told to drop.
    return event != nlohmann::json::parse_event_t::value;
  };
  try {
    nlohmann::json ignored = nlohmann::json::parse(text, follow);
  } catch (const nlohmann::json::exception&) {
  }
  std::string path;
  for (const Frame& f : frames) {
    if (f.list)
      path += "[" + std::to_string(f.index) + "]";
    else if (!f.key.empty())
      path += (path.empty() ? "" : ".") + f.key;
  }
  return path;
}

ParsedFile ReadJson(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {std::nullopt, name + ": missing file (not found or not a file)"};
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return {std::nullopt, name + ": cannot be read: " + ec.message()};
  if (size > kMaxFileBytes) return {std::nullopt, name + ": too large (" + std::to_string(size) + " bytes)"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, name + ": cannot be opened"};
  // Straight into a string of the file's size: a string stream would copy it
  // twice. The quick reader's document keeps it.
  const auto owned = std::make_shared<std::string>(static_cast<size_t>(size), '\0');
  std::string& text = *owned;
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  // A file that grew since its size was taken is read to its end all the same.
  if (in && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;
    rest << in.rdbuf();
    text += rest.str();
    if (text.size() > kMaxFileBytes) return {std::nullopt, name + ": too large (" + std::to_string(text.size()) + " bytes)"};
  }
  // Nearly always the plain JSON the quick reader takes; anything else is
  // the library's to accept or to word the fault of.
  if (std::optional<detail::JsonDocument> plain = detail::ReadPlainJson(owned)) return {std::move(*plain), {}};
  // Parsing with exceptions off would lose the position, so catch here and
  // hand back a message instead.
  try {
    return {detail::FromLibrary(nlohmann::json::parse(text)), {}};
  } catch (const nlohmann::json::parse_error& e) {
    // The byte offset points one past the offending character.
    const auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    const size_t colon = what.find(": ", what.find("parse error"));
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    return {std::nullopt, name + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                              ": invalid JSON: " + reason};
  } catch (const nlohmann::json::out_of_range&) {
    // A number past what a double holds (1e400): the parser names no place.
    const std::string path = PathAtFailure(text);
    return {std::nullopt, name + ": field '" + (path.empty() ? std::string("(top)") : path) +
                              "': number is out of range"};
  } catch (const nlohmann::json::exception& e) {
    return {std::nullopt, name + ": invalid JSON: " + e.what()};
  }
}

}  // namespace

const LevelSet* GameData::ForMode(int mode) const {
  switch (mode) {
    case 1: return &city;
    case 2: return &parking;
    case 3: return &impossible;
    default: return nullptr;
  }
}

LevelFileResult LoadLevelFile(const std::filesystem::path& file, Mode mode) {
  ParsedFile parsed = ReadJson(file);
  if (!parsed.doc) return {std::nullopt, std::move(parsed.error)};
  try {
    return {detail::ReadLevelSet(parsed.doc->Root(), mode, file.string()), {}};
  } catch (const detail::DataError& e) {
    return {std::nullopt, e.message};
  } catch (const std::exception& e) {
    // The readers check kinds before taking values; this is a backstop so
    // that no fault of a data file can end the game.
    return {std::nullopt, file.string() + ": cannot be read: " + e.what()};
  }
}

SettingsResult LoadSettingsFile(const std::filesystem::path& file) {
  ParsedFile parsed = ReadJson(file);
  if (!parsed.doc) return {std::nullopt, std::move(parsed.error)};
  try {
    return {detail::ReadSettings(parsed.doc->Root(), file.string()), {}};
  } catch (const detail::DataError& e) {
    return {std::nullopt, e.message};
  } catch (const std::exception& e) {
    // The readers check kinds before taking values; this is a backstop so
    // that no fault of a data file can end the game.
    return {std::nullopt, file.string() + ": cannot be read: " + e.what()};
  }
}

DataResult LoadGameData(const std::filesystem::path& assetsDir) {
  auto data = std::make_shared<GameData>();
  SettingsResult settings = LoadSettingsFile(assetsDir / "game.json");
  if (!settings.Ok()) return {nullptr, std::move(settings.error)};
  data->settings = std::move(*settings.settings);
  struct Part {
    const char* file;
    Mode mode;
    LevelSet* target;
  };
  for (const Part& part : {Part{"levels/city.json", Mode::City, &data->city},
                           Part{"levels/parking.json", Mode::Parking, &data->parking},
                           Part{"levels/impossible.json", Mode::Impossible, &data->impossible}}) {
    LevelFileResult levels = LoadLevelFile(assetsDir / part.file, part.mode);
    if (!levels.Ok()) return {nullptr, std::move(levels.error)};
    *part.target = std::move(*levels.levels);
  }
  fs::ModelLibraryResult models = fs::LoadModelFolder(assetsDir / "models");
  if (!models.Ok()) return {nullptr, std::move(models.error)};
  data->models = std::move(models.library);
  return {std::move(data), {}};
}

}  // namespace scenes
