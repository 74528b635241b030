#include "platform/net/url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

extern char** environ;

namespace fs {

namespace {

// Long enough for any store page; short enough that nothing odd rides along.
constexpr size_t kMaxUrlLength = 2048;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameScheme(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

bool IsSchemeChar(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return true;
  return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

}  // namespace

bool IsOpenableUrl(std::string_view url, const std::vector<std::string>& extraSchemes) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  // Printable ASCII only: no spaces, controls or raw bytes a desktop handler
  // might read differently from us.
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
  }
  const size_t colon = url.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (!IsSchemeChar(scheme[i], i == 0)) return false;
  }
  const std::string_view rest = url.substr(colon + 1);
  if (SameScheme(scheme, "https")) {
    // A web page needs a host: "https://" followed by something that is not
    // another slash.
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
  }
  const bool allowed = std::any_of(extraSchemes.begin(), extraSchemes.end(), [&](const std::string& s) {
    return !s.empty() && SameScheme(scheme, s) && !SameScheme(s, "http") && !SameScheme(s, "file") &&
           !SameScheme(s, "javascript") && !SameScheme(s, "data");
  });
  return allowed && !rest.empty();
}

XdgUrlOpener::XdgUrlOpener(Settings settings) : m_settings(std::move(settings)) {}

XdgUrlOpener::~XdgUrlOpener() { ReapFinished(); }

bool XdgUrlOpener::Open(std::string_view url) {
  ReapFinished();
  if (!IsOpenableUrl(url, m_settings.extraSchemes)) return false;

  std::string program = m_settings.program;
  std::string argument(url);
  char* argv[] = {program.data(), argument.data(), nullptr};

  // The child starts clean: default signal handlers, nothing blocked, and no
  // terminal input to steal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t noSignals;
  sigemptyset(&noSignals);
  posix_spawnattr_setsigmask(&attr, &noSignals);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  m_children.push_back(pid);
  return true;
}

size_t XdgUrlOpener::ReapFinished() {
  std::erase_if(m_children, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Gone (or not ours any more): forget it.
    return done == pid || done < 0;
  });
  return m_children.size();
}

bool RecordingUrlOpener::Open(std::string_view url) {
  m_asked.emplace_back(url);
  if (!IsOpenableUrl(url, m_extraSchemes)) return false;
  m_opened.emplace_back(url);
  return true;
}

}  // namespace fs
