#include "app/replay_launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

extern char** environ;

namespace fs::app {

namespace {

std::filesystem::path ThisProgram() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

}  // namespace

ReplayLauncher::ReplayLauncher(replay::ReplayStore store, std::filesystem::path program)
    : m_store(std::move(store)), m_program(program.empty() ? ThisProgram() : std::move(program)) {}

ReplayLauncher::~ReplayLauncher() { ViewerOpen(); }

bool ReplayLauncher::HasReplay(int mode, int level) const {
  std::error_code ec;
  return !m_program.empty() && std::filesystem::is_regular_file(m_store.LastPath(mode, level), ec);
}

bool ReplayLauncher::ViewerOpen() {
  if (m_child <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(m_child, &status, WNOHANG);
  if (r == 0) return true;
  m_child = -1;
  return false;
}

bool ReplayLauncher::Watch(int mode, int level) {
  if (ViewerOpen() || !HasReplay(mode, level)) return false;
  const std::string program = m_program.string();
  const std::string file = m_store.LastPath(mode, level).string();
  std::string name = "farestage", option = "--replay";
  std::vector<char*> argv = {name.data(), option.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  m_child = child;
  return true;
}

bool ReplayLauncher::WaitForViewer() {
  if (m_child <= 0) return false;
  int status = 0;
  while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
  }
  m_child = -1;
  return true;
}

}  // namespace fs::app
