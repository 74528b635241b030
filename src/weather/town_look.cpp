/*
 * Turns a level's words for time of day and weather into one plain set of light values. The parse
 * functions map the level data's words to enum values and Name maps them back. LookFor starts from
 * TownLook's defaults, which are clear noon, lets the time of day overwrite them, and then lets
 * the weather change that result. The order matters, because rain and fog scale and blend what the
 * time of day has already set. Nothing is kept between calls.
 */
#include "weather/town_look.h"

namespace weather {
namespace {

// Moves each channel the share t of the way from a to b; t is not clamped, so callers pass 0 to 1.
// Alpha is set to 1 whatever the inputs hold.
fs::Color Mix(fs::Color a, fs::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

fs::Color Scale(fs::Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

}  // namespace

// Matches the exact lower-case word. Anything else, an empty name included, gives nullopt, so the
// caller chooses the fallback.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view name) {
  if (name == "morning") return TimeOfDay::Morning;
  if (name == "noon") return TimeOfDay::Noon;
  if (name == "dusk") return TimeOfDay::Dusk;
  if (name == "night") return TimeOfDay::Night;
  return std::nullopt;
}

std::optional<Weather> ParseWeather(std::string_view name) {
  if (name == "clear") return Weather::Clear;
  if (name == "rain") return Weather::Rain;
  if (name == "fog") return Weather::Fog;
  return std::nullopt;
}

const char* Name(TimeOfDay time) {
  switch (time) {
    case TimeOfDay::Morning: return "morning";
    case TimeOfDay::Noon: return "noon";
    case TimeOfDay::Dusk: return "dusk";
    case TimeOfDay::Night: return "night";
  }
  // Reached only by a value outside the enum, since each named time returns above.
  return "noon";
}

const char* Name(Weather weather) {
  switch (weather) {
    case Weather::Clear: return "clear";
    case Weather::Rain: return "rain";
    case Weather::Fog: return "fog";
  }
  return "clear";
}

TownLook LookFor(TimeOfDay time, Weather weather) {
  TownLook look;
  switch (time) {
    case TimeOfDay::Noon: break;
    case TimeOfDay::Morning:
      // Low in the east, warm, long shadows.
      look.sunEulerDegrees = {20, 60, 0};
      look.sunColor = {1.0f, 0.86f, 0.66f, 1};
      look.sunIntensity = 0.85f;
      look.ambient = {0.5f, 0.53f, 0.62f, 1};
      look.sky = {0.74f, 0.8f, 0.9f, 1};
      look.zenith = {0.45f, 0.62f, 0.9f, 1};
      look.groundAmbient = {0.34f, 0.31f, 0.27f, 1};
      break;
    case TimeOfDay::Dusk:
      look.sunEulerDegrees = {9, -115, 0};
      look.sunColor = {1.0f, 0.55f, 0.3f, 1};
      look.sunIntensity = 0.6f;
      look.ambient = {0.34f, 0.3f, 0.4f, 1};
      look.sky = {0.86f, 0.5f, 0.36f, 1};
      look.zenith = {0.32f, 0.3f, 0.52f, 1};
      look.groundAmbient = {0.28f, 0.2f, 0.17f, 1};
      look.windowsLit = 0.35f;
      look.streetLamps = look.headlights = true;
      break;
    case TimeOfDay::Night:
      // A moon high up: enough to see the houses, not the lanes far ahead.
      look.sunEulerDegrees = {60, 30, 0};
      look.sunColor = {0.55f, 0.62f, 0.85f, 1};
      look.sunIntensity = 0.2f;
      look.ambient = {0.1f, 0.12f, 0.2f, 1};
      look.sky = {0.03f, 0.04f, 0.1f, 1};
      look.zenith = {0.01f, 0.015f, 0.05f, 1};
      look.groundAmbient = {0.04f, 0.04f, 0.05f, 1};
      look.cloudCover = 0.2f;
      look.windowsLit = 0.6f;
      look.streetLamps = look.headlights = true;
      break;
  }
  // Dusk does not count as dark, so it takes the daytime rain and fog colours.
  const bool dark = time == TimeOfDay::Night;
  switch (weather) {
    case Weather::Clear: break;
    case Weather::Rain:
      // At night the rain clouds hide the moon and the stars: the grey of a
      // rainy day would make the night read as an afternoon. The lamps,
      // headlights and lit windows carry the street instead.
      look.sunIntensity *= dark ? 0.25f : 0.5f;
      // Noon's red goes from 0.55 to 0.53 by the blend and to about 0.45 by the scale; night's
      // goes from 0.1 to 0.14 and then to 0.105.
      look.ambient = dark ? Scale(Mix(look.ambient, {0.5f, 0.52f, 0.56f, 1}, 0.1f), 0.75f)
                          : Scale(Mix(look.ambient, {0.5f, 0.52f, 0.56f, 1}, 0.4f), 0.85f);
      look.sky = Mix(look.sky, dark ? fs::Color{0.02f, 0.025f, 0.035f, 1} : fs::Color{0.45f, 0.49f, 0.54f, 1}, 0.75f);
      // Blends towards the sky colour as just changed above, so this line must follow it.
      look.zenith = Mix(look.zenith, look.sky, 0.8f);
      look.groundAmbient = Scale(look.groundAmbient, 0.7f);
      look.cloudCover = 0.95f;
      look.fogEndM = 320;
      look.rain = look.wetRoad = look.headlights = true;
      look.roadGrip = kWetRoadGrip;
      break;
    case Weather::Fog:
      look.sunIntensity *= 0.55f;
      look.ambient = Mix(look.ambient, {0.6f, 0.62f, 0.65f, 1}, 0.35f);
      look.sky = Mix(look.sky, dark ? fs::Color{0.12f, 0.13f, 0.16f, 1} : fs::Color{0.76f, 0.78f, 0.8f, 1}, 0.85f);
      // One colour from horizon to zenith, taken after the blend, so no gradient shows through the
      // fog.
      look.zenith = look.sky;
      look.cloudCover = 1.0f;
      look.fogEndM = 100;
      look.headlights = true;
      break;
  }
  return look;
}

}  // namespace weather
