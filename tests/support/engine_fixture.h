#pragma once
// A headless engine on a manual clock for behaviour tests: every frame moves
// real time by exactly one step, so waits resolve on known frames.

#include <cmath>
#include <memory>

#include "platform/engine/engine.h"

namespace fs::testing {

class EngineFixture {
 public:
  explicit EngineFixture(double frameSeconds = 1.0 / 60.0, EngineSettings settings = {})
      : m_frame(frameSeconds), m_engine(std::make_unique<Engine>(m_clock, settings)) {
    // The first frame has no delta; take it now so Step(n) moves n deltas.
    m_engine->Frame();
  }

  Engine& engine() { return *m_engine; }
  ManualClock& clock() { return m_clock; }
  double FrameSeconds() const { return m_frame; }

  // Runs n frames, each after advancing the clock one step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      m_clock.Advance(m_frame);
      m_engine->Frame();
    }
  }
  // Runs frames until `seconds` of real time have passed (rounded to frames).
  void Simulate(double seconds) { Step(int(std::llround(seconds / m_frame))); }

 private:
  double m_frame;
  ManualClock m_clock;
  std::unique_ptr<Engine> m_engine;
};

}  // namespace fs::testing
