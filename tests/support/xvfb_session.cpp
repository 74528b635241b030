#include "support/xvfb_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs::testing {

namespace {

namespace stdfs = std::filesystem;

// Built with snprintf: GCC 12 reports a false -Wrestrict for
// "literal" + std::string at -O2.
std::string Format(const char* pattern, int n) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), pattern, n);
  return buffer;
}

std::string SocketPath(int n) { return Format("/tmp/.X11-unix/X%d", n); }

bool DisplayInUse(int n) {
  std::error_code ec;
  return stdfs::exists(SocketPath(n), ec) || stdfs::exists(Format("/tmp/.X%d-lock", n), ec);
}

// Forks `argv` with `env` (null: inherited) and output into `outFd`
// (negative: discarded).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>* env, int outFd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_RDWR);
    dup2(outFd >= 0 ? outFd : devNull, STDOUT_FILENO);
    dup2(outFd >= 0 ? outFd : devNull, STDERR_FILENO);
    if (env)
      execve(args[0], args.data(), envp.data());
    else
      execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    stdfs::path candidate = stdfs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

bool XvfbSession::Start(const std::string& xvfbPath) {
  // Apart from the render tests' range, so parallel runs race less.
  for (int n = 200; n < 300; ++n) {
    if (DisplayInUse(n)) continue;
    m_pid = Spawn({xvfbPath, Format(":%d", n), "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, nullptr, -1);
    for (int waited = 0; waited < 100; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;  // another server took this display: try the next
        break;
      }
      if (stdfs::exists(SocketPath(n))) {
        m_display = Format(":%d", n);
        return true;
      }
    }
    Stop();
  }
  return false;
}

void XvfbSession::Stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

std::vector<std::string> XvfbSession::ChildEnvironment(const std::vector<std::string>& extraEnv) const {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    if (var.rfind("DISPLAY=", 0) && var.rfind("ASAN_OPTIONS=", 0) && var.rfind("SDL_VIDEODRIVER=", 0) &&
        var.rfind("LIBGL_ALWAYS_SOFTWARE=", 0))
      env.push_back(var);
  }
  env.push_back("DISPLAY=" + m_display);
  env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  // The caller's values replace inherited ones of the same name.
  for (const std::string& extra : extraEnv) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& var) { return var.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  return env;
}

pid_t XvfbSession::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) const {
  std::vector<std::string> env = ChildEnvironment(extraEnv);
  return Spawn(argv, &env, -1);
}

ChildResult XvfbSession::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) const {
  std::vector<std::string> env = ChildEnvironment(extraEnv);
  ChildResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  pid_t pid = Spawn(argv, &env, pipeFds[1]);
  close(pipeFds[1]);
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace fs::testing
