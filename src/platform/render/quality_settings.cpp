/*
 * Turns a level number into a full set of renderer settings, and window sizes into target sizes.
 */
#include "platform/render/quality_settings.h"

#include <algorithm>
#include <cmath>

namespace fs {

QualitySettings QualitySettings::ForLevel(int level) {
  QualitySettings q;
  q.level = std::clamp(level, 1, 3);
  switch (q.level) {
    // shadowRangeM keeps its default of 0, as this level has no shadow map.
    case 1:
      q.resolutionScale = 0.6f;
      q.shadowMapSize = 0;
      q.drawDistanceM = 250;
      q.msaaSamples = 0;
      q.fxaa = true;
      q.shadowTaps = 0;
      q.surfaceDetail = 1;
      break;
    case 2:
      q.resolutionScale = 0.7f;
      q.shadowMapSize = 1024;
      q.shadowRangeM = 45;
      q.drawDistanceM = 600;
      q.msaaSamples = 2;
      q.fxaa = false;
      q.shadowTaps = 4;
      q.surfaceDetail = 2;
      break;
    // Only 3 gets here, since the level was clamped above.
    default:
      q.resolutionScale = 1.0f;
      q.shadowMapSize = 2048;
      q.shadowRangeM = 80;
      q.drawDistanceM = 1500;
      q.msaaSamples = 4;
      q.fxaa = false;
      q.shadowTaps = 9;
      q.surfaceDetail = 2;
      break;
  }
  return q;
}

int QualitySettings::ScaledSize(int windowPx) const {
  // Rounds to the nearest pixel: 1281 at 0.7 is 896.7, so 897. A window size of 0 gives 1.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(windowPx) * resolutionScale)));
}

}  // namespace fs
