#include "platform/render/quality_settings.h"

#include <algorithm>
#include <cmath>

namespace fs {

QualitySettings QualitySettings::ForLevel(int level) {
  QualitySettings q;
  q.level = std::clamp(level, 1, 3);
  switch (q.level) {
    case 1:
      q.resolutionScale = 0.6f;
      q.shadowMapSize = 0;
      q.drawDistanceM = 250;
      q.msaaSamples = 0;
      break;
    case 2:
      q.resolutionScale = 0.85f;
      q.shadowMapSize = 1024;
      q.shadowRangeM = 50;
      q.drawDistanceM = 600;
      q.msaaSamples = 2;
      break;
    default:
      q.resolutionScale = 1.0f;
      q.shadowMapSize = 2048;
      q.shadowRangeM = 80;
      q.drawDistanceM = 1500;
      q.msaaSamples = 4;
      break;
  }
  return q;
}

int QualitySettings::ScaledSize(int windowPx) const {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(windowPx) * resolutionScale)));
}

}  // namespace fs
