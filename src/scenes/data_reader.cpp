#include "scenes/data_reader.h"

#include <algorithm>
#include <cmath>

namespace scenes::detail {
namespace {

const char* KindName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::string: return "text";
    case nlohmann::json::value_t::boolean: return "true/false";
    case nlohmann::json::value_t::number_float: return "a fractional number";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "a number";
    default: return "something else";
  }
}

std::string FormatNumber(float v) {
  std::string s = std::to_string(v);
  // Trim the zeros to_string pads with.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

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
bool FindPath(const nlohmann::json& at, const nlohmann::json* target, std::string& path) {
  if (&at == target) return true;
  const size_t length = path.size();
  if (at.is_object()) {
    for (const auto& [key, value] : at.items()) {
      if (!path.empty()) path += '.';
      path += key;
      if (FindPath(value, target, path)) return true;
      path.resize(length);
    }
  } else if (at.is_array()) {
    for (size_t i = 0; i < at.size(); ++i) {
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

Node::Node(const nlohmann::json& value, const Origin& origin) : m_value(&value), m_entry(&value), m_origin(&origin) {}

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
  if (!m_value->is_object()) Fail(std::string("must be an object, found ") + KindName(*m_value));
}

void Node::MarkRead(std::string_view key) const {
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
  MarkRead(key);
  return m_value->contains(key);
}

Node Node::Field(std::string_view key) const {
  ExpectObject();
  MarkRead(key);
  auto it = m_value->find(key);
  if (it == m_value->end()) FailAt(key, "missing");
  return Node(*it, *m_entry, *m_origin);
}

Node::ItemList Node::Items(size_t maxItems) const {
  if (!m_value->is_array()) Fail(std::string("must be a list, found ") + KindName(*m_value));
  if (m_value->size() > maxItems)
    Fail("must hold at most " + std::to_string(maxItems) + " entries, found " + std::to_string(m_value->size()));
  return ItemList(*this);
}

void Node::Done() const {
  ExpectObject();
  for (const auto& [key, value] : m_value->items())
    if (!WasRead(key)) FailAt(key, "unknown field");
}

float Node::Number() const {
  if (!m_value->is_number()) Fail(std::string("must be a number, found ") + KindName(*m_value));
  const double v = m_value->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > 1e7) Fail("is out of range");
  return static_cast<float>(v);
}

int Node::Integer() const {
  if (!m_value->is_number_integer()) Fail(std::string("must be a whole number, found ") + KindName(*m_value));
  // Above the signed range the value would wrap to a negative one.
  if (m_value->is_number_unsigned() && m_value->get<unsigned long long>() > 1000000000ULL) Fail("is out of range");
  const auto v = m_value->get<long long>();
  if (v < -1000000000LL || v > 1000000000LL) Fail("is out of range");
  return static_cast<int>(v);
}

bool Node::Bool() const {
  if (!m_value->is_boolean()) Fail(std::string("must be true or false, found ") + KindName(*m_value));
  return m_value->get<bool>();
}

std::string Node::String() const {
  if (!m_value->is_string()) Fail(std::string("must be text, found ") + KindName(*m_value));
  return m_value->get<std::string>();
}

std::string Node::NonEmptyString() const {
  std::string s = String();
  if (s.empty()) Fail("must not be empty");
  return s;
}

fs::Vec3 Node::Vec3() const {
  const ItemList items = Items();
  if (items.size() != 3) Fail("must be a list of 3 numbers [x, y, z]");
  return {items[0].Number(), items[1].Number(), items[2].Number()};
}

fs::Color Node::Colour() const {
  const ItemList items = Items();
  if (items.size() != 3 && items.size() != 4) Fail("must be a list of 3 or 4 numbers [r, g, b, a]");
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
  Pose p{node.Field("position").Vec3(), node.Field("yaw").Number()};
  node.Done();
  return p;
}

Box ReadBox(const Node& node) {
  Box b;
  b.position = node.Field("position").Vec3();
  const Node size = node.Field("size");
  b.size = size.Vec3();
  if (!(b.size.x > 0 && b.size.y > 0 && b.size.z > 0)) size.Fail("every side must be positive");
  b.yawDegrees = node.Has("yaw") ? node.Field("yaw").Number() : 0.0f;
  node.Done();
  return b;
}

CameraShot ReadCamera(const Node& node) {
  CameraShot c{node.Field("position").Vec3(), node.Field("lookAt").Vec3()};
  if (fs::Distance(c.position, c.lookAt) < 0.1f) node.Field("lookAt").Fail("must differ from the position");
  node.Done();
  return c;
}

}  // namespace scenes::detail
