/*
 * Reads values out of parsed JSON through Node, a light cursor that checks kind and range before
 * handing a value over. The first fault throws a DataError whose message names the file, the entry
 * and the field. Field and Has note each key asked for, and Done then rejects keys nobody asked
 * about, so a reader must call Done after its last field. Nodes point into the document and the
 * Origin, so both must outlive them.
 */
#include "scenes/data_reader.h"

#include <algorithm>
#include <cmath>

namespace scenes::detail {
namespace {

const char* KindName(const JsonValue& v) {
  switch (v.GetKind()) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Object: return "an object";
    case JsonValue::Kind::List: return "a list";
    case JsonValue::Kind::String: return "text";
    case JsonValue::Kind::Bool: return "true/false";
    case JsonValue::Kind::Float: return "a fractional number";
    case JsonValue::Kind::Integer:
    case JsonValue::Kind::Unsigned: return "a number";
  }
  return "something else";
}

std::string FormatNumber(float v) {
  // to_string writes six decimals: "2.500000" becomes "2.5", and "3.000000" becomes "3." and then
  // loses its point.
  std::string s = std::to_string(v);
  // Trim the zeros to_string pads with.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// Does not return, and callers rely on that: they go on to use the value just checked without
// another test. Empty parts are left out, giving for example "game.json: field 'size[1]': is out
// of range".
void Fail(const Origin& origin, std::string_view path, std::string_view problem) {
  std::string message = origin.file + ": ";
  if (!origin.entry.empty()) message += origin.entry + ": ";
  if (!path.empty()) message += "field '" + std::string(path) + "': ";
  message += problem;
  throw DataError{std::move(message)};
}

namespace {

// The path from `at` to the value at `target`, found by walking the entry;
// only a message needs it, so reading pays nothing for paths.
bool FindPath(const JsonValue& at, const JsonValue* target, std::string& path) {
  // Compares addresses, not contents, so an equal value elsewhere in the entry is not mistaken for
  // this one.
  if (&at == target) return true;
  const size_t length = path.size();
  if (at.IsObject()) {
    for (const JsonMember& member : at) {
      if (!path.empty()) path += '.';
      path += member.Key();
      if (FindPath(member.value, target, path)) return true;
      // Cuts the path back to its length on entry before the next sibling is tried; on success the
      // text is left whole for the caller.
      path.resize(length);
    }
  } else if (at.IsList()) {
    for (size_t i = 0; i < at.Size(); ++i) {
      path += '[';
      path += std::to_string(i);
      path += ']';
      if (FindPath(at[i], target, path)) return true;
      path.resize(length);
    }
  }
  return false;
}

}  // namespace

// A node made this way is its own entry, so its own path is empty and the paths of fields below it
// start here.
Node::Node(const JsonValue& value, const Origin& origin) : m_value(&value), m_entry(&value), m_origin(&origin) {}

std::string Node::Path() const {
  std::string path;
  if (!FindPath(*m_entry, m_value, path)) path.clear();
  return path;
}

void Node::Fail(std::string_view problem) const { detail::Fail(*m_origin, Path(), problem); }

void Node::FailAt(std::string_view key, std::string_view problem) const {
  const std::string path = Path();
  detail::Fail(*m_origin, path.empty() ? std::string(key) : path + "." + std::string(key), problem);
}

void Node::ExpectObject() const {
  if (!m_value->IsObject()) Fail(std::string("must be an object, found ") + KindName(*m_value));
}

void Node::MarkRead(std::string_view key) const {
  // Keys are kept as views, not copies, so their characters must outlive the node, as string
  // literals do. The vector is used only once the inline slots are full.
  if (m_readCount < kInlineKeys)
    m_read[m_readCount++] = {key.data(), key.size()};
  else
    m_readMore.push_back(key);
}

bool Node::WasRead(std::string_view key) const {
  for (size_t i = 0; i < m_readCount; ++i)
    if (std::string_view(m_read[i].data, m_read[i].size) == key) return true;
  return std::find(m_readMore.begin(), m_readMore.end(), key) != m_readMore.end();
}

bool Node::Has(std::string_view key) const {
  ExpectObject();
  // Marked even when absent, so asking about an optional field is enough for Done to accept it.
  MarkRead(key);
  return m_value->Find(key) != nullptr;
}

Node Node::Field(std::string_view key) const {
  ExpectObject();
  MarkRead(key);
  const JsonValue* found = m_value->Find(key);
  if (!found) FailAt(key, "missing");
  // The child keeps the same entry, so a fault deep inside still reports its full path, but it has
  // its own record of keys read and needs its own Done.
  return Node(*found, *m_entry, *m_origin);
}

Node::ItemList Node::Items(size_t maxItems) const {
  if (!m_value->IsList()) Fail(std::string("must be a list, found ") + KindName(*m_value));
  if (m_value->Size() > maxItems)
    Fail("must hold at most " + std::to_string(maxItems) + " entries, found " + std::to_string(m_value->Size()));
  return ItemList(*this);
}

void Node::Done() const {
  ExpectObject();
  // The first unknown key in sorted order is the one named, whatever the
  // order in the file (the library's objects were sorted maps).
  const JsonMember* unknown = nullptr;
  for (const JsonMember& member : *m_value)
    if ((!unknown || member.Key() < unknown->Key()) && !WasRead(member.Key())) unknown = &member;
  if (unknown) FailAt(unknown->Key(), "unknown field");
}

float Node::Number() const {
  if (!m_value->IsNumber()) Fail(std::string("must be a number, found ") + KindName(*m_value));
  const double v = m_value->Double();
  // Tested as a double, before narrowing to float could round the value.
  if (!std::isfinite(v) || std::fabs(v) > 1e7) Fail("is out of range");
  return static_cast<float>(v);
}

int Node::Integer() const {
  if (!m_value->IsWholeNumber()) Fail(std::string("must be a whole number, found ") + KindName(*m_value));
  // Above the signed range the value would wrap to a negative one.
  if (m_value->GetKind() == JsonValue::Kind::Unsigned && m_value->Unsigned() > 1000000000ULL) Fail("is out of range");
  const int64_t v = m_value->Signed();
  // The limit of a thousand million either way fits a 32-bit int, so the cast below cannot lose
  // anything.
  if (v < -1000000000LL || v > 1000000000LL) Fail("is out of range");
  return static_cast<int>(v);
}

bool Node::Bool() const {
  if (!m_value->IsBool()) Fail(std::string("must be true or false, found ") + KindName(*m_value));
  return m_value->Bool();
}

std::string Node::String() const {
  if (!m_value->IsString()) Fail(std::string("must be text, found ") + KindName(*m_value));
  return std::string(m_value->Text());
}

std::string Node::NonEmptyString() const {
  std::string s = String();
  if (s.empty()) Fail("must not be empty");
  return s;
}

fs::Vec3 Node::Vec3() const {
  const ItemList items = Items();
  if (items.size() != 3) Fail("must be a list of 3 numbers [x, y, z]");
  // Each item is a node of its own, so a wrong second number is reported as, say, 'position[1]'.
  return {items[0].Number(), items[1].Number(), items[2].Number()};
}

fs::Color Node::Colour() const {
  const ItemList items = Items();
  if (items.size() != 3 && items.size() != 4) Fail("must be a list of 3 or 4 numbers [r, g, b, a]");
  // Without a fourth number the colour is opaque.
  fs::Color c{items[0].Number(), items[1].Number(), items[2].Number(), items.size() == 4 ? items[3].Number() : 1.0f};
  for (float v : {c.r, c.g, c.b, c.a})
    if (v < 0 || v > 1) Fail("colour parts must lie between 0 and 1");
  return c;
}

float Node::NumberAtLeast(float minimum) const {
  const float v = Number();
  if (v < minimum) Fail("must be at least " + FormatNumber(minimum) + ", found " + FormatNumber(v));
  return v;
}

float Node::Positive() const {
  const float v = Number();
  if (!(v > 0)) Fail("must be positive, found " + FormatNumber(v));
  return v;
}

Pose ReadPose(const Node& node) {
  // Braces evaluate from left to right, so if both fields are missing, position is the one
  // reported.
  Pose p{node.Field("position").Vec3(), node.Field("yaw").Number()};
  node.Done();
  return p;
}

Box ReadBox(const Node& node) {
  Box b;
  b.position = node.Field("position").Vec3();
  // Kept as a node so that a side of zero or less is reported against 'size' and not the whole
  // box.
  const Node size = node.Field("size");
  b.size = size.Vec3();
  if (!(b.size.x > 0 && b.size.y > 0 && b.size.z > 0)) size.Fail("every side must be positive");
  b.yawDegrees = node.Has("yaw") ? node.Field("yaw").Number() : 0.0f;
  node.Done();
  return b;
}

CameraShot ReadCamera(const Node& node) {
  CameraShot c{node.Field("position").Vec3(), node.Field("lookAt").Vec3()};
  // Points closer than 0.1 would leave the camera without a dependable viewing direction. Asking
  // for lookAt again only marks the key twice, which does no harm.
  if (fs::Distance(c.position, c.lookAt) < 0.1f) node.Field("lookAt").Fail("must differ from the position");
  node.Done();
  return c;
}

}  // namespace scenes::detail
