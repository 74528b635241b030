#pragma once
// A private X server for one test and a way to run the game on it. The
// server takes a free display number of its own choosing and is killed when
// the session ends; children die with the test (no stray servers if it crashes). The
// caller sets no environment: each child gets DISPLAY, software GL and, under
// the address sanitizer, no leak check (Mesa and libdbus keep memory until
// exit by design; memory errors still abort the child).

#include <sys/types.h>

#include <string>
#include <vector>

namespace fs::testing {

// The full path of a program on PATH, or empty.
[[nodiscard]] std::string FindOnPath(const std::string& name);

struct ChildResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;    // standard output and standard error
};

class XvfbSession {
 public:
  XvfbSession() = default;
  ~XvfbSession() { Stop(); }
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // Starts Xvfb (at `xvfbPath`) with a 1280x720 screen; false when no
  // display could be had.
  [[nodiscard]] bool Start(const std::string& xvfbPath);
  void Stop();
  [[nodiscard]] const std::string& Display() const { return m_display; }

  // Runs `argv` on this display and waits for it. `extraEnv` ("NAME=value")
  // is added to what the child gets.
  [[nodiscard]] ChildResult Run(const std::vector<std::string>& argv,
                                const std::vector<std::string>& extraEnv = {}) const;
  // Starts `argv` on this display without waiting, its output discarded;
  // the caller waits for (or kills) the returned process.
  [[nodiscard]] pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) const;

 private:
  [[nodiscard]] std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extraEnv) const;
  pid_t m_pid = -1;
  std::string m_display;
};

}  // namespace fs::testing
