/*
 * Checks that a stored quality of 0 to 2 sets the screen's level one higher, and that a value
 * outside this range ends at level 2.
 */
#include "app/game_services.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/engine/engine.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/prefs_keys.h"

namespace {

TEST(ApplyStoredQuality, SetsTheLevelAboveTheStoredValueAndIgnoresValuesOutOfRange) {
  // The extreme values matter because adding one to INT32_MAX before the range check would
  // overflow.
  const std::pair<int32_t, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 2}, {-1, 2}, {INT32_MAX, 2}, {INT32_MIN, 2}};
  for (auto [stored, expected] : cases) {
    // A new engine for each pair keeps one case's level from passing as the next one's result.
    fs::ManualClock clock;
    fs::Engine engine(clock);
    fs::MemoryPrefsStore store;
    engine.SetPrefs(&store);
    store.SetInt(prefs::kQualitySetting, stored);
    fs::app::ApplyStoredQuality(engine);
    EXPECT_EQ(engine.GetScreen().QualityLevel(), expected) << stored;
  }
}

}  // namespace
