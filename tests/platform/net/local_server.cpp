/*
 * Serves canned answers over real sockets and encodes the images some of them carry. The
 * LocalServer constructor registers the routes, binds a free port, hands the accept loop to a
 * thread and waits until it runs, so a finished object can be asked at once. Two atomics link the
 * handlers to the test: one tells the streaming routes to end, the other counts what the endless
 * route has sent. Plain sockets provide a server that never answers and a port with no listener.
 */
#include "local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace fs::test {

namespace {

// stb_image_write may call this several times for one image, each time with the next piece of the
// file. `context` is the vector given to the writer, so pieces must be added at its end.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Port 0 lets the kernel pick a free one, which PortOf reads back. Without `listening` the port is
// held but connections to it are refused.
int BoundSocket(bool listening) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      (listening && listen(fd, 8) != 0)) {
    throw std::runtime_error("cannot bind a test socket on 127.0.0.1");
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in addr{};
  socklen_t length = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  return ntohs(addr.sin_port);
}

}  // namespace

std::vector<uint8_t> MakePng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> out;
  const auto rgb = Solid(width, height, r, g, b);
  stbi_write_png_to_func(&Append, &out, width, height, 3, rgb.data(), width * 3);
  return out;
}

std::vector<uint8_t> MakeJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> out;
  const auto rgb = Solid(width, height, r, g, b);
  stbi_write_jpg_to_func(&Append, &out, width, height, 3, rgb.data(), 95);
  return out;
}

LocalServer::LocalServer() {
  using httplib::Request;
  using httplib::Response;
  auto& s = m_server;

  s.Get("/text", [](const Request&, Response& res) { res.set_content("<catalogue/>", "text/xml"); });
  s.Get(R"(/status/(\d+))", [](const Request& req, Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("error page", "text/html");
  });
  // Each hop counts down by one, so /chain/2 goes to 1, then to 0, and costs two redirects before
  // the body.
  s.Get(R"(/chain/(\d+))", [](const Request& req, Response& res) {
    const int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("end of chain", "text/plain");
    } else {
      res.set_redirect("/chain/" + std::to_string(left - 1));
    }
  });
  s.Get("/loop", [](const Request&, Response& res) { res.set_redirect("/loop"); });
  s.Get("/redirect/file", [](const Request&, Response& res) { res.set_redirect("file:///etc/passwd"); });
  const std::string ftp = "ftp://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
  s.Get("/redirect/ftp", [ftp](const Request&, Response& res) { res.set_redirect(ftp); });

  // Announced with a length over every default cap.
  s.Get("/big", [](const Request&, Response& res) {
    res.set_content(std::string(size_t{3} << 20, 'x'), "text/plain");
  });
  // No length, and more than any client should take.
  s.Get("/endless", [this](const Request&, Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
      static const std::string chunk(64 * 1024, 'y');
      // The count runs for the server's whole life, not per request: at 64 KiB a time it reaches
      // the 64 MiB total after 1024 chunks, whichever requests took them.
      if (m_stopping || m_endlessSent >= kEndlessTotalBytes) {
        sink.done();
        return true;
      }
      if (!sink.write(chunk.data(), chunk.size())) return false;
      m_endlessSent += chunk.size();
      return true;
    });
  });
  // One byte every 200 ms, until the client gives up or the test ends.
  s.Get("/trickle", [this](const Request&, Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
      // The 200 ms are slept in slices of 10 so that shutdown is noticed within about one slice.
      for (int i = 0; i < 20 && !m_stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (m_stopping) return false;
      return sink.write("z", 1);
    });
  });

  const std::string png = AsString(MakePng(3, 2, 200, 10, 30));
  const std::string jpeg = AsString(MakeJpeg(16, 8, 20, 120, 220));
  const std::string wide = AsString(MakePng(2049, 1, 0, 0, 0));
  s.Get("/image.png", [png](const Request&, Response& res) { res.set_content(png, "image/png"); });
  s.Get("/image.jpg", [jpeg](const Request&, Response& res) { res.set_content(jpeg, "image/jpeg"); });
  s.Get("/wide.png", [wide](const Request&, Response& res) { res.set_content(wide, "image/png"); });
  // A sound signature and header, then nothing a decoder can use.
  s.Get("/broken.png", [png](const Request&, Response& res) {
    // The 33 bytes are the 8 byte signature and the 25 byte IHDR chunk, so the size check passes
    // and decoding the pixels has to fail.
    res.set_content(png.substr(0, 33) + std::string(200, '\x01'), "image/png");
  });
  s.Get("/garbage", [](const Request&, Response& res) {
    res.set_content("<html>definitely not an image</html>", "image/png");
  });

  // Binding happens here rather than in the thread, so the port is known, and a failure can be
  // thrown, before the thread exists.
  m_port = m_server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("cannot bind the test server on 127.0.0.1");
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  // Connections would queue in the backlog already, but stop() is ignored
  // until the accept loop runs, so a short test could never shut it down.
  const auto start = std::chrono::steady_clock::now();
  while (!m_server.is_running()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
      throw std::runtime_error("the test server did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LocalServer::~LocalServer() {
  // Raised before stop() so the endless and trickling routes end by themselves and do not hold up
  // the join.
  m_stopping = true;
  m_server.stop();
  m_thread.join();
}

std::string LocalServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// m_fd is declared before m_port, so the socket exists when PortOf asks for its port.
SilentServer::SilentServer() : m_fd(BoundSocket(true)), m_port(PortOf(m_fd)) {}

SilentServer::~SilentServer() { close(m_fd); }

std::string SilentServer::Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

// The port is given back at once and not reserved; connecting to it is refused as long as nothing
// else takes it.
int ClosedPort() {
  const int fd = BoundSocket(false);
  const int port = PortOf(fd);
  close(fd);
  return port;
}

}  // namespace fs::test
