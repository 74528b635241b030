#pragma once
// Reading typed values out of a parsed JSON document for the loaders of this
// folder. The first fault stops the read with one message naming the file,
// the entry (a level or a bus) and the field's path, e.g.
//   assets/levels/city.json: level 4 (L4): field 'route[3].speed': must be a number
// The fault travels as a DataError exception inside the loader only; the
// public loader turns it into its result, so nothing escapes into a frame.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"
#include "scenes/game_settings.h"
#include "scenes/level_data.h"

namespace scenes::detail {

struct DataError {
  std::string message;
};

// Where the values come from: the file and, inside it, the entry being read.
struct Origin {
  std::string file;
  std::string entry;  // "level 4 (L4)", "bus 2 (Bus2)" or empty at the top
};

[[noreturn]] void Fail(const Origin& origin, std::string_view path, std::string_view problem);

// A JSON value at a path. Object readers remember which keys were read, so
// Done() can refuse keys nobody asked for (a misspelt optional field).
class Node {
 public:
  Node(const nlohmann::json& value, const Origin& origin, std::string path = {});

  [[noreturn]] void Fail(std::string_view problem) const;
  // Fails naming one of this object's keys, present or not.
  [[noreturn]] void FailAt(std::string_view key, std::string_view problem) const;
  const std::string& Path() const { return m_path; }

  bool Has(std::string_view key) const;
  Node Field(std::string_view key) const;  // a missing key fails
  // The elements of an array, at most maxItems of them (more fails). Every
  // list in the data has a limit, so that no file can ask for more than the
  // game can build; the general one is far above any level's needs.
  static constexpr size_t kMaxListItems = 4096;
  std::vector<Node> Items(size_t maxItems = kMaxListItems) const;
  // Fails on any key of this object that no Field() call asked for.
  void Done() const;

  float Number() const;
  int Integer() const;
  bool Bool() const;
  std::string String() const;
  std::string NonEmptyString() const;
  fs::Vec3 Vec3() const;
  fs::Color Colour() const;

  // Shorthands that also check a lower bound.
  float NumberAtLeast(float minimum) const;
  float Positive() const;

 private:
  void ExpectObject() const;

  const nlohmann::json* m_value;
  const Origin* m_origin;
  std::string m_path;
  mutable std::vector<std::string> m_read;
};

// Shapes shared by the level files.
Pose ReadPose(const Node& node);
Box ReadBox(const Node& node);
CameraShot ReadCamera(const Node& node);

GameSettings ReadSettings(const nlohmann::json& doc, const std::string& file);
LevelSet ReadLevelSet(const nlohmann::json& doc, Mode mode, const std::string& file);

}  // namespace scenes::detail
