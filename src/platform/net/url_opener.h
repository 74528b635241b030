#pragma once
// Opening web pages and store links outside the game.
//
// Only addresses that pass IsOpenableUrl are opened: https always, plus the
// schemes a caller allows on top (the store's own scheme, say). Everything
// else -- http, file, javascript, data, an empty string, anything with a
// space or control character -- is refused silently with false.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace fs {

// The one allow-list check every opener applies. Schemes compare without
// regard to case; extra schemes are given without the colon ("market").
[[nodiscard]] bool IsOpenableUrl(std::string_view url, const std::vector<std::string>& extraSchemes);

// The schemes besides https that the game's store links may use: the one
// list that both the catalogue's filter and the game's openers are given.
[[nodiscard]] inline std::vector<std::string> StoreLinkSchemes() { return {"market"}; }

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the address was allowed and handed to the system.
  virtual bool Open(std::string_view url) = 0;
};

struct XdgUrlOpenerSettings {
  std::vector<std::string> extraSchemes;
  // Looked up on PATH; tests point it at a stand-in script.
  std::string program = "xdg-open";
};

// Hands allowed addresses to the desktop with `xdg-open URL`: spawned
// directly (no shell), the address as its single argument, not waited for.
// Finished children are reaped without blocking on every Open and on
// ReapFinished(); any still running at destruction are left to the system.
class XdgUrlOpener final : public UrlOpener {
 public:
  using Settings = XdgUrlOpenerSettings;

  explicit XdgUrlOpener(Settings settings = {});
  ~XdgUrlOpener() override;
  XdgUrlOpener(const XdgUrlOpener&) = delete;
  XdgUrlOpener& operator=(const XdgUrlOpener&) = delete;

  bool Open(std::string_view url) override;
  // Collects children that have exited; returns how many are still running.
  size_t ReapFinished();

 private:
  Settings m_settings;
  std::vector<pid_t> m_children;
};

// Records allowed addresses instead of opening them (tests, headless runs).
class RecordingUrlOpener final : public UrlOpener {
 public:
  explicit RecordingUrlOpener(std::vector<std::string> extraSchemes = {})
      : m_extraSchemes(std::move(extraSchemes)) {}

  bool Open(std::string_view url) override;
  const std::vector<std::string>& Opened() const { return m_opened; }
  // Every address asked for, allowed or not, in order.
  const std::vector<std::string>& Asked() const { return m_asked; }

 private:
  std::vector<std::string> m_extraSchemes;
  std::vector<std::string> m_opened;
  std::vector<std::string> m_asked;
};

}  // namespace fs
