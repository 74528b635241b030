// A level's look from its time of day and weather.

#include <gtest/gtest.h>

#include "platform/engine/render_components.h"
#include "weather/town_look.h"

namespace weather {
namespace {

// Compares channels exactly, with no tolerance and with alpha included, so a look that reaches the
// same colour through rounding arithmetic can still fail.
bool Same(fs::Color a, fs::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
// Unweighted sum of the channels without alpha: white at 1, 1, 1 gives 3. It serves to order two
// colours, not to measure how bright they look.
float Brightness(fs::Color c) { return c.r + c.g + c.b; }

TEST(TownLook, ClearNoonIsTheLookLevelsHadBefore) {
  const TownLook noon = LookFor(TimeOfDay::Noon, Weather::Clear);
  // The default-constructed settings and light are the reference, so changing a default there
  // without changing the clear noon look fails this test.
  const fs::RenderSettings scene;
  const fs::Light sun;
  EXPECT_TRUE(Same(noon.ambient, scene.ambientSky));
  EXPECT_TRUE(Same(noon.sky, scene.clearColor));
  EXPECT_TRUE(Same(noon.zenith, scene.skyZenith));
  EXPECT_TRUE(Same(noon.groundAmbient, scene.ambientGround));
  EXPECT_EQ(noon.cloudCover, scene.cloudCover);
  EXPECT_TRUE(Same(noon.sunColor, sun.color));
  EXPECT_EQ(noon.sunIntensity, sun.intensity);
  EXPECT_EQ(noon.fogEndM, 0);
  // Joined into one check, so a failure tells that one of the four is set but not which.
  EXPECT_FALSE(noon.streetLamps || noon.headlights || noon.rain || noon.wetRoad);
}

TEST(TownLook, LampsAfterDarkRainAndFogCloseIn) {
  // Lamps follow the hour alone, headlights the hour or the weather: rain at noon expects no lamps
  // but headlights on.
  const struct {
    TimeOfDay time;
    Weather weather;
    bool lamps, headlights, rain;
  } cases[] = {
      {TimeOfDay::Morning, Weather::Clear, false, false, false}, {TimeOfDay::Dusk, Weather::Clear, true, true, false},
      {TimeOfDay::Night, Weather::Clear, true, true, false},     {TimeOfDay::Noon, Weather::Rain, false, true, true},
      {TimeOfDay::Night, Weather::Rain, true, true, true},       {TimeOfDay::Morning, Weather::Fog, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.time)) + " " + Name(c.weather));
    const TownLook look = LookFor(c.time, c.weather);
    EXPECT_EQ(look.streetLamps, c.lamps);
    EXPECT_EQ(look.headlights, c.headlights);
    EXPECT_EQ(look.rain, c.rain);
    // The table has no column for the wet road; it must match the rain flag in each case.
    EXPECT_EQ(look.wetRoad, c.rain);
  }
  // Night is darker than dusk, dusk than noon; fog hides more than rain.
  EXPECT_LT(LookFor(TimeOfDay::Night, Weather::Clear).sunIntensity, LookFor(TimeOfDay::Dusk, Weather::Clear).sunIntensity);
  EXPECT_LT(LookFor(TimeOfDay::Dusk, Weather::Clear).sunIntensity, LookFor(TimeOfDay::Noon, Weather::Clear).sunIntensity);
  EXPECT_LT(Brightness(LookFor(TimeOfDay::Night, Weather::Clear).sky), Brightness(LookFor(TimeOfDay::Noon, Weather::Clear).sky));
  // Rain darkens a night as it darkens a day: a rainy night is no lighter
  // than a clear one anywhere (it read as a grey afternoon).
  const TownLook clearNight = LookFor(TimeOfDay::Night, Weather::Clear);
  const TownLook rainyNight = LookFor(TimeOfDay::Night, Weather::Rain);
  EXPECT_LT(rainyNight.sunIntensity, clearNight.sunIntensity);
  // The sky may stay equally dark in rain, while sun and ambient must drop strictly.
  EXPECT_LE(Brightness(rainyNight.sky), Brightness(clearNight.sky));
  EXPECT_LT(Brightness(rainyNight.ambient), Brightness(clearNight.ambient));
  const float rain = LookFor(TimeOfDay::Noon, Weather::Rain).fogEndM, fog = LookFor(TimeOfDay::Noon, Weather::Fog).fogEndM;
  // Both distances must be above 0 first, since a fog distance of 0 would pass the last
  // comparison.
  EXPECT_GT(rain, 0);
  EXPECT_GT(fog, 0);
  EXPECT_LT(fog, rain);
}

TEST(TownLook, NamesReadBackAndUnknownOnesAreRefused) {
  // These lists are written by hand, so a new time or weather is tested only once added here.
  for (TimeOfDay t : {TimeOfDay::Morning, TimeOfDay::Noon, TimeOfDay::Dusk, TimeOfDay::Night})
    EXPECT_EQ(ParseTimeOfDay(Name(t)), t);
  for (Weather w : {Weather::Clear, Weather::Rain, Weather::Fog}) EXPECT_EQ(ParseWeather(Name(w)), w);
  EXPECT_FALSE(ParseTimeOfDay("midnight"));
  // Case matters: the name that reads back as noon above is spelled differently from this one.
  EXPECT_FALSE(ParseTimeOfDay("Noon"));
  EXPECT_FALSE(ParseWeather(""));
}

}  // namespace
}  // namespace weather
