#pragma once
// Reading typed values out of a parsed JSON document for the loaders of this
// folder. The first fault stops the read with one message naming the file,
// the entry (a level or a bus) and the field's path, e.g.
//   assets/levels/city.json: level 4 (L4): field 'route[3].speed': must be a number
// The fault travels as a DataError exception inside the loader only; the
// public loader turns it into its result, so nothing escapes into a frame.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "scenes/game_settings.h"
#include "scenes/level_data.h"
#include "scenes/plain_json.h"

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

// A value of a data file inside the entry being read. Object readers remember which keys
// were read, so Done() can refuse keys nobody asked for (a misspelt optional
// field). A node knows the value its entry began at, and its own path is
// worked out from there only when a message needs it: reading a file of a
// few thousand values builds no path strings. Keys given to Field() and Has()
// must outlive the node (they are the loaders' literals).
class Node {
 public:
  // The entry's own value: paths in messages start here.
  Node(const JsonValue& value, const Origin& origin);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  [[noreturn]] void Fail(std::string_view problem) const;
  // Fails naming one of this object's keys, present or not.
  [[noreturn]] void FailAt(std::string_view key, std::string_view problem) const;
  // "route[3].speed"; empty for the entry itself.
  std::string Path() const;

  class ItemList;
  bool Has(std::string_view key) const;
  Node Field(std::string_view key) const;  // a missing key fails
  // The elements of an array, at most maxItems of them (more fails). Every
  // list in the data has a limit, so that no file can ask for more than the
  // game can build; the general one is far above any level's needs.
  static constexpr size_t kMaxListItems = 4096;
  ItemList Items(size_t maxItems = kMaxListItems) const;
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
  Node(const JsonValue& value, const JsonValue& entry, const Origin& origin)
      : m_value(&value), m_entry(&entry), m_origin(&origin) {}
  void ExpectObject() const;
  void MarkRead(std::string_view key) const;
  bool WasRead(std::string_view key) const;

  const JsonValue* m_value;
  const JsonValue* m_entry;
  const Origin* m_origin;
  // Keys read so far: room for any object of ours, more go to the list. Left
  // unset until used (nodes of plain values never read a key), which is why a
  // node is never copied.
  struct KeyRef {
    const char* data;
    size_t size;
  };
  static constexpr size_t kInlineKeys = 32;
  mutable std::array<KeyRef, kInlineKeys> m_read;
  mutable size_t m_readCount = 0;
  mutable std::vector<std::string_view> m_readMore;
};

// The elements of a list, made as they are visited. It refers to the
// document, not to the node it came from, so it may outlive that node (as in
// `for (const Node& n : node.Field("cones").Items())`).
class Node::ItemList {
 public:
  class Iterator {
   public:
    Iterator(const ItemList* list, size_t index) : m_list(list), m_index(index) {}
    Node operator*() const { return (*m_list)[m_index]; }
    Iterator& operator++() {
      ++m_index;
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_index == other.m_index; }

   private:
    const ItemList* m_list;
    size_t m_index;
  };

  size_t size() const { return m_value->Size(); }
  bool empty() const { return m_value->Size() == 0; }
  Node operator[](size_t i) const { return Node((*m_value)[i], *m_entry, *m_origin); }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  friend class Node;
  explicit ItemList(const Node& list) : m_value(list.m_value), m_entry(list.m_entry), m_origin(list.m_origin) {}
  const JsonValue* m_value;
  const JsonValue* m_entry;
  const Origin* m_origin;
};

// Shapes shared by the level files.
Pose ReadPose(const Node& node);
Box ReadBox(const Node& node);
CameraShot ReadCamera(const Node& node);

GameSettings ReadSettings(const JsonValue& doc, const std::string& file);
LevelSet ReadLevelSet(const JsonValue& doc, Mode mode, const std::string& file);

}  // namespace scenes::detail
