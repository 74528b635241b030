#pragma once
// Services the engine offers to behaviours besides scenes and time: the
// screen, the application, random numbers and the debug log. Each has a
// default that works headless; the window runner and tests replace them.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

class Screen {
 public:
  int width = 1280;
  int height = 720;
  // -1: never sleep (as a driving game asks), otherwise seconds.
  int sleepTimeout = 0;
  // The graphics quality level in use, 1 to 3 (low to high).
  int QualityLevel() const { return m_quality; }
  void SetQualityLevel(int level) {
    if (level >= 1 && level <= 3) m_quality = level;
  }

 private:
  int m_quality = 2;
};

enum class Reachability { NotReachable, Reachable };

class Application {
 public:
  std::string identifier = "com.farestage.busdriving";
  // Opens a web page; the opener decides which addresses are allowed.
  std::function<bool(std::string_view url)> urlOpener;
  // Answers whether the internet can be reached; `forced` overrides it.
  std::function<bool()> reachabilityProbe;
  int forcedReachability = -1;  // -1 ask the probe, 0 offline, 1 online
  std::function<void()> onQuit;
  std::function<void(int milliseconds)> vibrator;

  bool OpenURL(std::string_view url) {
    m_opened.emplace_back(url);
    return urlOpener ? urlOpener(url) : false;
  }
  Reachability InternetReachability() const {
    if (forcedReachability >= 0) return forcedReachability ? Reachability::Reachable : Reachability::NotReachable;
    return reachabilityProbe && reachabilityProbe() ? Reachability::Reachable : Reachability::NotReachable;
  }
  void Quit() {
    m_quitRequested = true;
    if (onQuit) onQuit();
  }
  bool QuitRequested() const { return m_quitRequested; }
  void Vibrate() {
    if (vibrator) vibrator(200);
  }
  const std::vector<std::string>& OpenedUrls() const { return m_opened; }

 private:
  std::vector<std::string> m_opened;
  bool m_quitRequested = false;
};

class Random {
 public:
  explicit Random(uint64_t seed = 1) : m_gen(seed) {}
  void Seed(uint64_t seed) { m_gen.seed(seed); }
  // An integer in [minInclusive, maxExclusive); minInclusive when empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_gen);
  }
  float Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(m_gen);
  }

 private:
  std::mt19937_64 m_gen;
};

}  // namespace fs
