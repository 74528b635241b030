#pragma once
// The source of real time for an engine. The engine samples it once per frame;
// nothing else in the engine or the game reads the wall clock. Tests and the
// headless runner use ManualClock, which moves only when told to.

#include <chrono>
#include <cmath>

namespace fs {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary fixed origin; never decreases.
  virtual double NowSeconds() = 0;
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double startSeconds = 0) : m_now(startSeconds) {}
  double NowSeconds() override { return m_now; }
  void Advance(double seconds) { m_now += seconds > 0 ? seconds : 0; }

 private:
  double m_now;
};

// The only wall clock in the program; the window runner injects it.
class SteadyClock final : public Clock {
 public:
  SteadyClock() : m_origin(std::chrono::steady_clock::now()) {}
  double NowSeconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_origin).count();
  }

 private:
  std::chrono::steady_clock::time_point m_origin;
};

// Another clock read in whole milliseconds. The window's frames take their
// time from it, so that a replay's file holds each frame's step as a few
// repeating values rather than the wall clock's noise.
class MillisecondClock final : public Clock {
 public:
  explicit MillisecondClock(Clock& inner) : m_inner(inner) {}
  double NowSeconds() override { return std::floor(m_inner.NowSeconds() * 1000.0) / 1000.0; }

 private:
  Clock& m_inner;
};

}  // namespace fs
