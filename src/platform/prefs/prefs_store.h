#pragma once
// The persistent key-value store of the game: 32-bit integers and texts under
// text keys. Everything the game remembers between runs lives here.
//
// Contract for every implementation:
// - Keys are compared exactly, byte for byte.
// - A key holds either an integer or a text. Writing a key with the other kind
//   replaces the old value and its kind (the last write wins), so a key never
//   holds both. Reading a key with the wrong kind yields the fallback, exactly
//   as an absent key does.
// - Reads never fail. A write is seen by every later read at once.
// - Main thread only; there is no locking.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace fs {

class PrefsStore {
 public:
  using WriteListener = std::function<void(std::string_view key, std::string_view value)>;

  virtual ~PrefsStore() = default;

  // Absent, or stored as text: fallback.
  virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  // Absent, or stored as an integer: fallback.
  virtual std::string GetString(std::string_view key, std::string_view fallback = "") = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  // True for a key of either kind.
  virtual bool HasKey(std::string_view key) = 0;
  // Flush everything to permanent storage.
  virtual void Save() = 0;

  // Observer for every write (the headless trace logs prefs writes). Called
  // after the write has taken effect, with the key and the new value as text
  // (an integer in decimal). An empty function removes the listener.
  void SetWriteListener(WriteListener listener) { m_writeListener = std::move(listener); }

 protected:
  void NotifyTextWrite(std::string_view key, std::string_view value);
  // Formats the value only when someone listens, so plain writes stay cheap.
  void NotifyIntWrite(std::string_view key, int32_t value);

 private:
  WriteListener m_writeListener;
};

}  // namespace fs
