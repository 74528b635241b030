#pragma once
// A real HTTP server on 127.0.0.1 for the client tests, on a free port, in
// its own thread. Routes cover the answers a hostile or broken server may
// give: errors, redirects, endless and trickling bodies, bad images.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace fs::test {

// Encoded test images, made with stb_image_write.
std::vector<uint8_t> MakePng(int width, int height, uint8_t r, uint8_t g, uint8_t b);
std::vector<uint8_t> MakeJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b);

class LocalServer {
 public:
  LocalServer();
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  std::string Url(const std::string& path) const;
  int Port() const { return m_port; }
  // Bytes the endless route has handed to its socket so far.
  size_t EndlessBytesSent() const { return m_endlessSent.load(); }

  static constexpr size_t kEndlessTotalBytes = size_t{64} << 20;

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<size_t> m_endlessSent{0};
};

// A socket that accepts connections into its backlog and never answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::string Url() const;

 private:
  int m_fd = -1;
  int m_port = 0;
};

// A port on 127.0.0.1 with nothing listening.
int ClosedPort();

}  // namespace fs::test
