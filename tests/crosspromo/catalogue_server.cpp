/*
 * Requests run on httplib's threads while the test calls in from its own, so the answers and the
 * hit counts share one mutex. The constructor binds a port, starts the accept thread and returns
 * once the server runs; the destructor stops the server and joins the thread. Serve fills the path
 * table that the request handler reads, so an answer can be changed between requests. AdXml's
 * entries can be joined and passed to CatalogueXml as one section.
 */
#include "catalogue_server.h"

#include <chrono>
#include <stdexcept>

namespace crosspromo::test {

CatalogueServer::CatalogueServer() {
  m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(m_mutex);
    // Counted before the lookup, so a request that ends in 404 also shows up in Hits and
    // TotalHits.
    ++m_hits[req.path];
    auto it = m_answers.find(req.path);
    if (it == m_answers.end()) {
      res.status = 404;
      res.set_content("not here", "text/plain");
      return;
    }
    res.status = it->second.status;
    res.set_content(it->second.body, it->second.contentType);
  });
  // Bound here rather than on the thread, so m_port is set before Url can be called.
  m_port = m_server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("cannot bind the catalogue server on 127.0.0.1");
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  // stop() is ignored until the accept loop runs.
  const auto start = std::chrono::steady_clock::now();
  while (!m_server.is_running()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
      throw std::runtime_error("the catalogue server did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

CatalogueServer::~CatalogueServer() {
  // Stopping makes listen_after_bind return, which lets the join end.
  m_server.stop();
  m_thread.join();
}

void CatalogueServer::Serve(const std::string& path, std::string body, std::string contentType, int status) {
  std::lock_guard lock(m_mutex);
  // Replaces an earlier answer for the same path; its hit count is kept.
  m_answers[path] = Answer{std::move(body), std::move(contentType), status};
}

std::string CatalogueServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int CatalogueServer::Hits(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto it = m_hits.find(path);
  return it == m_hits.end() ? 0 : it->second;
}

int CatalogueServer::TotalHits() const {
  std::lock_guard lock(m_mutex);
  int total = 0;
  for (const auto& [path, n] : m_hits) total += n;
  return total;
}

std::string AdXml(const Entry& e) {
  return "<ad><imagelink>" + e.imagelink + "</imagelink><storelink>" + e.storelink + "</storelink><identifier>" +
         e.identifier + "</identifier></ad>";
}

std::string CatalogueXml(const std::string& iconAds, const std::string& rectAds, const std::string& interstitialAds) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<catalogue>\n";
  if (!iconAds.empty()) xml += "<bannericonads>" + iconAds + "</bannericonads>\n";
  if (!rectAds.empty()) xml += "<bannerrectads>" + rectAds + "</bannerrectads>\n";
  if (!interstitialAds.empty()) xml += "<interstitialads>" + interstitialAds + "</interstitialads>\n";
  return xml + "</catalogue>\n";
}

}  // namespace crosspromo::test
