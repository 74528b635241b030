#pragma once
// The light of a level: its time of day and weather, as the level data names
// them, turned into the sun, the sky and ambient colours, the fog's reach and
// what is switched on (street lamps, headlights, rain). Plain data; the
// scene builder applies it to the scene's light and render settings, and
// the road's grip to the buses.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace weather {

enum class TimeOfDay { Morning, Noon, Dusk, Night };
enum class Weather { Clear, Rain, Fog };

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view name);
std::optional<Weather> ParseWeather(std::string_view name);
const char* Name(TimeOfDay time);
const char* Name(Weather weather);

struct TownLook {
  fs::Vec3 sunEulerDegrees{50, -30, 0};  // the light's rotation: pitch down, then yaw
  fs::Color sunColor{1, 0.97f, 0.9f, 1};
  float sunIntensity = 1.0f;
  fs::Color ambient{0.55f, 0.65f, 0.8f, 1};
  fs::Color sky{0.53f, 0.75f, 0.95f, 1};  // at the horizon; also the fog's colour
  fs::Color zenith{0.33f, 0.58f, 0.93f, 1};        // the sky straight up
  fs::Color groundAmbient{0.36f, 0.34f, 0.3f, 1};  // the ground's bounce
  float cloudCover = 0.4f;                          // 0 clear, 1 overcast
  float fogEndM = 0;                      // 0: no fog nearer than the draw distance
  float windowsLit = 0;                   // share of the houses' windows lit from inside
  bool streetLamps = false;
  bool headlights = false;
  bool rain = false;
  bool wetRoad = false;
  // Tyres on the road: a wet road grips a little less (the buses' tyre
  // friction is scaled by this), so braking and corners come a little longer.
  float roadGrip = 1.0f;
};

// How much less a wet road grips than a dry one.
inline constexpr float kWetRoadGrip = 0.85f;

// Noon and clear is the look every level had before levels named their own.
TownLook LookFor(TimeOfDay time, Weather weather);

}  // namespace weather
