#include "app/replay_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "replay/replay_file.h"

extern char** environ;

namespace fs::app {

namespace {

std::filesystem::path ThisProgram() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

// The game's messages start with its name; the screen has no room for it.
constexpr std::string_view kMessagePrefix = "farestage: ";
// A line longer than this is not one of the game's messages.
constexpr size_t kMaxLineBytes = 400;

void SleepMillis(long millis) {
  timespec t{0, millis * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

ReplayLauncher::ReplayLauncher(replay::ReplayStore store, std::filesystem::path program)
    : m_store(std::move(store)), m_program(program.empty() ? ThisProgram() : std::move(program)) {}

ReplayLauncher::~ReplayLauncher() {
  if (m_child > 0) {
    // The viewer's window closes as if its own Esc had been pressed; one
    // busy simulating a long stretch gets a moment, then is ended.
    kill(m_child, SIGTERM);
    int status = 0;
    pid_t r = 0;
    for (int i = 0; i < 150 && (r = waitpid(m_child, &status, WNOHANG)) == 0; ++i) {
      DrainOutput();
      SleepMillis(10);
    }
    if (r == 0) {
      kill(m_child, SIGKILL);
      while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    m_child = -1;
  }
  DrainOutput();
  CloseOutput();
}

std::filesystem::path ReplayLauncher::PathOf(int mode, int level, ReplayKind kind) const {
  return kind == ReplayKind::BestWin ? m_store.BestPath(mode, level) : m_store.LastPath(mode, level);
}

bool ReplayLauncher::HasReplay(int mode, int level, ReplayKind kind) const {
  std::error_code ec;
  return !m_program.empty() && std::filesystem::is_regular_file(PathOf(mode, level, kind), ec);
}

void ReplayLauncher::CloseOutput() {
  if (m_output >= 0) close(m_output);
  m_output = -1;
  m_partialLine.clear();
}

void ReplayLauncher::DrainOutput() {
  if (m_output < 0) return;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(m_output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // Still the game's messages: they reach the terminal as before.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(STDERR_FILENO, buffer + done, size_t(n - done));
      if (w <= 0) break;
      done += w;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        if (m_partialLine.size() < kMaxLineBytes) m_partialLine.push_back(buffer[i]);
        continue;
      }
      if (m_partialLine.starts_with(kMessagePrefix)) m_lastLine = m_partialLine.substr(kMessagePrefix.size());
      m_partialLine.clear();
    }
  }
}

void ReplayLauncher::Ended(int status) {
  m_child = -1;
  // Whatever is still in the pipe; a process the viewer left behind may
  // hold its end open, so this does not wait for the end of the stream.
  DrainOutput();
  CloseOutput();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (!m_lastLine.empty())
    m_problem = m_lastLine;
  else if (WIFEXITED(status))
    m_problem = "the replay viewer stopped (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
  else
    m_problem = "the replay viewer stopped (signal " + std::to_string(WTERMSIG(status)) + ")";
}

void ReplayLauncher::Poll() {
  if (m_child <= 0) return;
  DrainOutput();
  int status = 0;
  const pid_t r = waitpid(m_child, &status, WNOHANG);
  if (r == m_child) Ended(status);
  // Reaped by someone else: nothing to tell.
  if (r < 0 && errno == ECHILD) {
    m_child = -1;
    CloseOutput();
  }
}

bool ReplayLauncher::Watch(int mode, int level, ReplayKind kind) {
  Poll();
  if (m_child > 0) return false;
  m_lastLine.clear();
  const std::filesystem::path path = PathOf(mode, level, kind);
  if (m_program.empty()) {
    m_problem = "the game's own program cannot be found";
    return false;
  }
  // Read here first: a damaged or missing file is told at once, on the
  // screen that asked, not by a window that opens and closes again.
  const replay::DecodeResult read = replay::ReadReplayFile(path);
  if (!read.Ok()) {
    m_problem = read.error;
    const std::string prefix = path.string() + ": ";
    if (m_problem.starts_with(prefix)) m_problem.erase(0, prefix.size());
    if (m_problem == std::make_error_code(std::errc::no_such_file_or_directory).message())
      m_problem = "no replay is kept for this level";
    return false;
  }

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    m_problem = std::string("the replay viewer could not be started: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  // The saves, their lock and the game's other files stay the game's.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const std::string program = m_program.string();
  const std::string file = path.string();
  std::string name = "farestage", option = "--replay";
  std::vector<char*> argv = {name.data(), option.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t child = -1;
  const int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    m_problem = std::string("the replay viewer could not be started: ") + std::strerror(rc);
    return false;
  }
  fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
  m_output = pipeEnds[0];
  m_child = child;
  m_problem.clear();
  return true;
}

bool ReplayLauncher::WaitForViewer() {
  if (m_child <= 0) return false;
  int status = 0;
  pid_t r;
  while ((r = waitpid(m_child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (r == m_child) {
    Ended(status);
  } else {
    m_child = -1;
    CloseOutput();
  }
  return true;
}

}  // namespace fs::app
