#pragma once
// A real HTTP server on 127.0.0.1 for the cross-promotion tests: the test
// decides what each path answers (a catalogue, an image, an error status)
// and reads back how often each path was asked for. Unknown paths get 404.

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace crosspromo::test {

class CatalogueServer {
 public:
  CatalogueServer();
  ~CatalogueServer();
  CatalogueServer(const CatalogueServer&) = delete;
  CatalogueServer& operator=(const CatalogueServer&) = delete;

  void Serve(const std::string& path, std::string body, std::string contentType = "text/xml", int status = 200);
  std::string Url(const std::string& path) const;
  int Hits(const std::string& path) const;
  int TotalHits() const;

 private:
  struct Answer {
    std::string body;
    std::string contentType;
    int status = 200;
  };
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::map<std::string, Answer> m_answers;
  std::map<std::string, int> m_hits;
};

// One catalogue entry, written out in full.
struct Entry {
  std::string imagelink;
  std::string storelink;
  std::string identifier;
};
std::string AdXml(const Entry& e);
// A catalogue with the given entries in each section ("" leaves a section out).
std::string CatalogueXml(const std::string& iconAds, const std::string& rectAds, const std::string& interstitialAds);

}  // namespace crosspromo::test
