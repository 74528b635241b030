#include "support/xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs::testing {

namespace {

namespace stdfs = std::filesystem;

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
  // Xvfb picks a free display itself and writes its number to the pipe. A
  // number chosen here by looking for free sockets could be taken by another
  // test between the look and the start, and the loser then talked to the
  // winner's server until that one stopped.
  int fds[2];
  if (pipe(fds) != 0) return false;
  m_pid = Spawn({xvfbPath, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                nullptr, -1);
  close(fds[1]);
  std::string number;
  bool done = false;
  // A loaded machine can take a while to start a server: up to 20 s.
  for (int waited = 0; waited < 200 && !done && m_pid > 0; ++waited) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char c = 0;
      ssize_t n = read(fds[0], &c, 1);
      if (n <= 0) break;  // the server closed the pipe without a number
      if (c == '\n')
        done = true;
      else
        number.push_back(c);
      continue;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_pid = -1;
  }
  close(fds[0]);
  if (!done || number.empty()) {
    Stop();
    return false;
  }
  m_display = ":" + number;
  return true;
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
