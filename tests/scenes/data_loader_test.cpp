// The loader: the shipped files load; broken files stop with one message that
// names the file, the level (or bus) and the field.

#include "scenes/data_loader.h"
#include "scenes/data_reader.h"
#include "scenes/plain_json.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fsys = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// These tests read the source tree's own data, so an edit to the shipped levels can break
// expectations below that index into a particular level, lane or bus.
const fsys::path kAssets = fsys::path(FS_SOURCE_DIR) / "assets";

// The parse throws on malformed text, and a file that fails to open reads as empty text and throws
// too, so a missing asset ends the test with an exception.
json ReadDoc(const fsys::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// Returns the bytes as they stand, without parsing, so that a number's spelling can be swapped in
// the text itself.
std::string ReadText(const fsys::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DataLoader, ShippedAssetsLoadWithEveryLevelOfEveryMode) {
  const scenes::DataResult result = scenes::LoadGameData(kAssets);
  ASSERT_TRUE(result.Ok()) << result.error;
  const scenes::GameData& d = *result.data;
  EXPECT_EQ(d.city.levels.size(), 15u);
  EXPECT_EQ(d.parking.levels.size(), 26u);
  EXPECT_EQ(d.impossible.levels.size(), 10u);
  // This has to be an ASSERT: the lines below index buses 0 and 5, which would run past the end of
  // a shorter list.
  ASSERT_EQ(d.settings.buses.size(), 6u);
  EXPECT_EQ(d.settings.buses[0].name, "Bus1");
  EXPECT_EQ(d.settings.buses[0].price, 0);
  EXPECT_EQ(d.settings.buses[5].name, "Bus6");
  EXPECT_GE(d.settings.bannerSlots.size(), 3u);
  // The identifier is joined straight onto the prefix, which is why the loader insists that the
  // prefix ends in 'id='.
  EXPECT_EQ(d.settings.StorePageUrl(), d.settings.storePagePrefix + d.settings.applicationIdentifier);
  EXPECT_THAT(d.settings.StorePageUrl(), HasSubstr("id=org.farestage"));
  // Impossible-track levels all start on the mode's shared pose.
  ASSERT_TRUE(d.impossible.sharedStart.has_value());
  // Index 6 is level 7; it stands as the sample for the mode.
  EXPECT_EQ(d.impossible.levels[6].start.position, d.impossible.sharedStart->position);
  // A level without a clock has an empty optional, not a limit of 0, so callers must test for a
  // value before they read it.
  EXPECT_FALSE(d.impossible.levels[0].timeLimitSeconds.has_value());
  // Modes are numbered from 1. The numbers just outside the range, 0 and 4, give a null pointer,
  // not the nearest set.
  EXPECT_EQ(d.ForMode(2), &d.parking);
  EXPECT_EQ(d.ForMode(0), nullptr);
  EXPECT_EQ(d.ForMode(4), nullptr);
}

TEST(DataLoader, FindNeverIndexesPastTheLevels) {
  const scenes::DataResult result = scenes::LoadGameData(kAssets);
  ASSERT_TRUE(result.Ok()) << result.error;
  const scenes::LevelSet& city = result.data->city;
  // Find takes the level's number, counted from 1, not its index. With 15 levels, 0 and 16 are the
  // nearest numbers that must give null.
  for (int bad : {-1, 0, 16, 1000}) EXPECT_EQ(city.Find(bad), nullptr) << bad;
  ASSERT_NE(city.Find(15), nullptr);
  EXPECT_EQ(city.Find(15)->name, "L15");
  EXPECT_EQ(city.Find(1)->number, 1);
}

// A copy of the shipped assets in a scratch folder with one file changed.
class BrokenAssets : public ::testing::Test {
 protected:
  // Runs before each test, and NumbersPastAnyRangeGiveTheMessageNotACrash also calls it by hand to
  // get fresh files, so it must stay repeatable within one test.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test processes that run side by side out of each
    // other's folder.
    m_dir = fsys::temp_directory_path() /
            ("farestage-data-" + std::to_string(::getpid()) + "-" + info->name());
    // The old folder must go first: copy_file, called without an overwrite option, fails when its
    // target already exists.
    fsys::remove_all(m_dir);
    fsys::create_directories(m_dir / "levels");
    for (const char* f : {"game.json", "levels/city.json", "levels/parking.json", "levels/impossible.json"})
      fsys::copy_file(kAssets / f, m_dir / f);
  }
  void TearDown() override { fsys::remove_all(m_dir); }

  // Reads the scratch copy, not the shipped file, so successive edits to one file add up unless
  // the caller restores it. The unnamed output stream closes at the end of its statement, so the
  // text is on disk before any load.
  void Edit(const char* file, const std::function<void(json&)>& change) {
    json doc = ReadDoc(m_dir / file);
    change(doc);
    std::ofstream(m_dir / file) << doc.dump(1);
  }
  std::string Path(const char* file) const { return (m_dir / file).string(); }
  // Holds the checks common to each refusal: the load must fail and its message must fit on one
  // line. The wording is left for the caller to compare.
  std::string LoadError() {
    const scenes::DataResult result = scenes::LoadGameData(m_dir);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line: " << result.error;
    return result.error;
  }

  fsys::path m_dir;
};

// The expected message leaves out the path, because the scratch folder's name changes with the
// process and the test; the loop puts it back with Path.
struct BrokenCase {
  const char* label;
  const char* file;
  std::function<void(json&)> change;
  const char* message;  // after "<file>: "
};

// Labels count levels and buses from 1, while positions inside a field path count from 0. A change
// to d["levels"][0]["route"][2] is therefore reported as level 1, field 'route[2]'. Each case
// breaks one thing only, so the message it expects does not depend on the order in which the
// loader makes its checks.
TEST_F(BrokenAssets, EachFaultGivesOneMessageNamingFileLevelAndField) {
  const std::vector<BrokenCase> cases = {
      {"no checkpoints", "levels/city.json", [](json& d) { d["levels"][3]["checkpoints"] = json::array(); },
       "level 4 (L4): field 'checkpoints': must have at least one entry"},
      {"missing field", "levels/city.json", [](json& d) { d["levels"][2].erase("timeLevels"); },
       "level 3 (L3): field 'timeLevels': missing"},
      {"wrong type", "levels/parking.json", [](json& d) { d["levels"][1]["timeLevelsP"] = "fast"; },
       "level 2 (L2): field 'timeLevelsP': must be a number, found text"},
      {"14 city levels", "levels/city.json", [](json& d) { d["levels"].erase(d["levels"].end() - 1); },
       "field 'levels': must hold exactly 15 levels, found 14"},
      {"duplicate name", "levels/city.json", [](json& d) { d["levels"][2]["name"] = "L2"; },
       "level 3 (L2): field 'name': 'L2' is used by an earlier level"},
      {"names out of order", "levels/impossible.json", [](json& d) { d["levels"][0]["name"] = "L9"; },
       "level 1 (L9): field 'name': must be 'L1' (levels are named L1..Ln in order)"},
      {"negative time", "levels/city.json", [](json& d) { d["levels"][5]["timeLevels"] = -5; },
       "level 6 (L6): field 'timeLevels': must be positive, found -5"},
      {"nested wrong type", "levels/parking.json", [](json& d) { d["levels"][0]["route"][2]["speed"] = true; },
       "level 1 (L1): field 'route[2].speed': must be a number, found true/false"},
      {"misspelt field", "levels/parking.json", [](json& d) { d["levels"][4]["cone"] = json::array(); },
       "level 5 (L5): field 'cone': unknown field"},
      {"waypoint off the area", "levels/impossible.json",
       [](json& d) { d["levels"][1]["route"][3]["position"] = {5000, 30, 0}; },
       "level 2 (L2): field 'route[3]': lies outside the level's area"},
      {"waypoint off the track", "levels/impossible.json",
       [](json& d) { d["levels"][1]["route"][3]["position"][0] = d["levels"][1]["route"][3]["position"][0].get<double>() + 20; },
       "level 2 (L2): field 'route[3]': lies off the road"},
      {"checkpoints out of order", "levels/city.json",
       [](json& d) { std::swap(d["levels"][6]["checkpoints"][0], d["levels"][6]["checkpoints"][1]); },
       "level 7 (L7): field 'checkpoints[1]': the route does not pass through it after checkpoint 1"},
      {"track too narrow", "levels/impossible.json", [](json& d) { d["levels"][9]["road"][2]["width"] = 3; },
       "level 10 (L10): field 'road[2].width': must be at least 4.5, found 3"},
      {"turning back while rolling", "levels/parking.json",
       [](json& d) { d["levels"][0]["route"][3]["reverse"] = true; },
       "level 1 (L1): field 'route[3].reverse': a change of direction needs a halt (speed 0) at the waypoint before"},
      {"par not positive", "levels/city.json", [](json& d) { d["levels"][2]["par"] = 0; },
       "level 3 (L3): field 'par': must be positive, found 0"},
      {"parking without plane", "levels/parking.json", [](json& d) { d["levels"][7]["zones"] = json::array(); },
       "level 8 (L8): field 'zones': a parking level needs a 'plane' zone to stay inside"},
      {"city 5 without stop", "levels/city.json", [](json& d) { d["levels"][4].erase("stop"); },
       "level 5 (L5): field 'stop': missing (this level is won at its stop)"},
      {"goal missing", "levels/parking.json", [](json& d) { d["levels"][3].erase("goal"); },
       "level 4 (L4): field 'goal': missing"},
      {"wrong mode", "levels/parking.json", [](json& d) { d["mode"] = 1; }, "field 'mode': must be 2"},
      {"a billion arrows", "levels/city.json",
       [](json& d) { d["levels"][0]["props"]["arrows"][0]["count"] = 1000000000; },
       "level 1 (L1): field 'props.arrows[0].count': must be at most 100"},
      {"too many cones", "levels/parking.json",
       [](json& d) { d["levels"][2]["cones"] = json::array(); for (int i = 0; i < 1001; ++i) d["levels"][2]["cones"].push_back({0, 0, i}); },
       "level 3 (L3): field 'cones': must hold at most 1000 entries, found 1001"},
      {"too much scenery", "levels/impossible.json",
       [](json& d) {
         // The loop ends at 2001 entries, the first size over the limit of 2000. Copying an entry
         // that already loads leaves the count as the only fault. The route case below does the
         // same with 4096 and 4097.
         json& list = d["levels"][0]["props"]["scenery"];
         while (list.size() <= 2000) list.push_back(list[0]);
       },
       "level 1 (L1): field 'props.scenery': must hold at most 2000 entries, found 2001"},
      {"a huge route", "levels/city.json",
       [](json& d) { json& r = d["levels"][1]["route"]; while (r.size() <= 4096) r.push_back(r.back()); },
       "level 2 (L2): field 'route': must hold at most 4096 entries, found 4097"},
      {"a lane across no junction", "levels/city.json",
       [](json& d) { d["levels"][2]["traffic"]["lanes"][0]["junction"] = 7; },
       "level 3 (L3): field 'traffic.lanes[0].junction': must name one of the level's junctions (0..0)"},
      {"a lane's stop line off the lane", "levels/city.json",
       [](json& d) { d["levels"][0]["traffic"]["lanes"][1]["stopAt"] = 500; },
       "level 1 (L1): field 'traffic.lanes[1].stopAt': must lie on the lane"},
      {"a lane's path of one point", "levels/city.json",
       [](json& d) { json& path = d["levels"][0]["traffic"]["lanes"][4]["path"]; path.erase(path.begin() + 1, path.end()); },
       "level 1 (L1): field 'traffic.lanes[4].path': must hold at least two points"},
      {"a turn into the lane itself", "levels/city.json",
       [](json& d) { d["levels"][0]["traffic"]["lanes"][4]["turns"][0]["lane"] = 4; },
       "level 1 (L1): field 'traffic.lanes[4].turns[0].lane': must name another of the level's lanes (0..9)"},
      {"a turn past the lane it turns into", "levels/city.json",
       [](json& d) { d["levels"][0]["traffic"]["lanes"][4]["turns"][0]["toAt"] = 900; },
       "level 1 (L1): field 'traffic.lanes[4].turns[0].toAt': must lie on the lane it turns into"},
      {"a stop at a missing junction", "levels/city.json",
       [](json& d) { d["levels"][0]["traffic"]["lanes"][5]["stops"][0]["junction"] = 3; },
       "level 1 (L1): field 'traffic.lanes[5].stops[0].junction': must name one of the level's junctions (0..1)"},
      {"a signal's green of no length", "levels/city.json",
       [](json& d) { d["levels"][0]["traffic"]["junctions"][0]["mainGreen"] = 0; },
       "level 1 (L1): field 'traffic.junctions[0].mainGreen': must be positive, found 0"},
      {"an unknown time of day", "levels/parking.json", [](json& d) { d["levels"][4]["timeOfDay"] = "midnight"; },
       "level 5 (L5): field 'timeOfDay': must be 'morning', 'noon', 'dusk' or 'night'"},
      {"an unknown weather", "levels/impossible.json", [](json& d) { d["levels"][4]["weather"] = "snow"; },
       "level 5 (L5): field 'weather': must be 'clear', 'rain' or 'fog'"},
      {"five buses", "game.json", [](json& d) { d["buses"].erase(d["buses"].begin() + 2); },
       "field 'buses': must hold exactly 6 buses, found 5"},
      {"bus out of order", "game.json", [](json& d) { d["buses"][2]["name"] = "Bus7"; },
       "bus 3: field 'name': must be 'Bus3' (buses are named Bus1..Bus6 in garage order)"},
      {"bar above 1", "game.json", [](json& d) { d["buses"][1]["TorqueFillBarValues_VX"] = 1.5; },
       "bus 2: field 'TorqueFillBarValues_VX': must lie between 0 and 1"},
      {"plain http", "game.json", [](json& d) { d["PrivacyPolicyLink"] = "http://farestage.example.org/p"; },
       "field 'PrivacyPolicyLink': must be an https:// address"},
      {"no host", "game.json", [](json& d) { d["PrivacyPolicyLink"] = "https:///etc/passwd"; },
       "field 'PrivacyPolicyLink': must name a host after https://"},
      {"control character", "game.json", [](json& d) { d["PrivacyPolicyLink"] = "https://farestage.example.org/\x01p"; },
       "field 'PrivacyPolicyLink': must hold only printable characters"},
      {"5 MB link", "game.json",
       [](json& d) { d["storePagePrefix"] = "https://farestage.example.org/" + std::string(5 << 20, 'a') + "?id="; },
       "field 'storePagePrefix': must be at most 2048 characters, found 5242914"},
      {"remote catalogue over http", "game.json",
       [](json& d) { d["CpAdsXmlFileLink"]["production"] = "http://farestage.example.org/c.xml"; },
       "field 'CpAdsXmlFileLink.production': must be an https:// address"},
      {"catalogue host behind a loopback user name", "game.json",
       [](json& d) { d["CpAdsXmlFileLink"]["test"] = "http://localhost:@farestage.example.org/c.xml"; },
       "field 'CpAdsXmlFileLink.test': must be an https:// address"},
      {"catalogue host that starts like loopback", "game.json",
       [](json& d) { d["CpAdsXmlFileLink"]["test"] = "http://127.0.0.1.example.org/c.xml"; },
       "field 'CpAdsXmlFileLink.test': must be an https:// address"},
      {"store prefix without id", "game.json",
       [](json& d) { d["storePagePrefix"] = "https://farestage.example.org/store?app="; },
       "field 'storePagePrefix': must end with the query key 'id=' (as in '...?id=')"},
      {"two banner slots", "game.json", [](json& d) { d["bannerAd"].erase(d["bannerAd"].begin()); },
       "field 'bannerAd': must hold at least 3 banner slots, found 2"},
      {"unknown banner size", "game.json", [](json& d) { d["bannerAd"][1]["BannerSize"] = "Huge"; },
       "field 'bannerAd[1].BannerSize': 'Huge' is not one of Standard_320x50 Large_320x100 "
       "MediumRectangle_300x250 Adaptive_AutoWidthHeight"},
  };
  // Parsed once and kept in memory, so that each case can start from the shipped data without
  // reading it again.
  const json original[] = {ReadDoc(kAssets / "game.json"), ReadDoc(kAssets / "levels/city.json"),
                           ReadDoc(kAssets / "levels/parking.json"), ReadDoc(kAssets / "levels/impossible.json")};
  // Must stay in the same order as the documents above, since the loop pairs the two arrays by
  // index.
  const char* files[] = {"game.json", "levels/city.json", "levels/parking.json", "levels/impossible.json"};
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Puts back all four files before each case. Without this, the fault of an earlier case would
    // still be on disk and could be the one reported.
    for (int i = 0; i < 4; ++i) std::ofstream(m_dir / files[i]) << original[i].dump(1);
    Edit(c.file, c.change);
    // Compares the whole message, so extra text, another file's path or a second fault fails the
    // case.
    EXPECT_EQ(LoadError(), Path(c.file) + ": " + c.message);
  }
}

TEST_F(BrokenAssets, ACatalogueServedOnThisMachineMayUsePlainHttp) {
  for (const char* link : {"http://127.0.0.1:8123/catalogue.xml", "http://localhost/c.xml", "http://[::1]:80/c"}) {
    // Each pass overwrites the same field, so the files need no restoring in between.
    Edit("game.json", [&](json& d) { d["CpAdsXmlFileLink"]["production"] = link; });
    const scenes::DataResult result = scenes::LoadGameData(m_dir);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.data->settings.catalogueProductionLink, link);
  }
}

// Numbers no JSON writer here would make: edited into the text itself.
TEST_F(BrokenAssets, NumbersPastAnyRangeGiveTheMessageNotACrash) {
  // The bad number gets into the file in two steps: mark writes a placeholder through the JSON
  // library, then the test swaps the placeholder's text for the number.
  struct TextCase {
    const char* file;
    std::function<void(json&)> mark;  // sets the field to the stand-in 424242.5
    const char* number;
    const char* message;
  };
  // The message shows how far the value got. 1e400 and -1e999 are too large for a double and are
  // refused by their plain path from the file's root, with no level label. 18446744073709551615,
  // the largest unsigned 64-bit integer, gets as far as the bus's own field and is refused there
  // under 'bus 4'.
  const TextCase cases[] = {
      {"levels/city.json", [](json& d) { d["levels"][2]["timeLevels"] = 424242.5; }, "1e400",
       "field 'levels[2].timeLevels': number is out of range"},
      {"game.json", [](json& d) { d["skycolr"][1] = 424242.5; }, "-1e999",
       "field 'skycolr[1]': number is out of range"},
      {"levels/parking.json", [](json& d) { d["levels"][0]["route"][1]["speed"] = 424242.5; }, "1e400",
       "field 'levels[0].route[1].speed': number is out of range"},
      {"game.json", [](json& d) { d["buses"][3]["VehiclesPrices_VX"] = 424242.5; }, "18446744073709551615",
       "bus 4: field 'VehiclesPrices_VX': is out of range"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.number);
    // The framework has already run this once for the test; calling it again gives each case
    // unedited files.
    SetUp();
    Edit(c.file, c.mark);
    std::string text = ReadText(m_dir / c.file);
    // 424242.5 has an exact binary form, so the library writes it out as these same eight
    // characters. Only the first match is replaced, so the shipped data must not contain this
    // number itself.
    const size_t at = text.find("424242.5");
    // Must stop the test here, because replace throws when it is given npos as its position.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, c.number);
    // From here on the file must not go through Edit, whose parse would throw on a number that no
    // double can hold.
    std::ofstream(m_dir / c.file) << text;
    EXPECT_EQ(LoadError(), Path(c.file) + ": " + c.message);
  }
}

// The other three files stay in place, so the message has to come from the one that is gone.
TEST_F(BrokenAssets, MissingFileIsNamed) {
  fsys::remove(m_dir / "levels/parking.json");
  EXPECT_EQ(LoadError(), Path("levels/parking.json") + ": missing file (not found or not a file)");
}

TEST_F(BrokenAssets, BadJsonGivesLineAndColumn) {
  std::ofstream(m_dir / "levels/city.json") << "{\n \"mode\": 1,\n \"levels\": [\n  {\"name\": \"L1\",, }\n";
  EXPECT_THAT(LoadError(), StartsWith(Path("levels/city.json") + ": line 4, column 17: invalid JSON: "));
}

// The file exists but holds no bytes, so it must be reported as bad JSON at the very first
// position and not as a missing file.
TEST_F(BrokenAssets, TruncatedFileIsRefused) {
  std::ofstream(m_dir / "game.json") << "";
  EXPECT_THAT(LoadError(), StartsWith(Path("game.json") + ": line 1, column 1: invalid JSON: "));
}

// Nesting far past any reader's depth (the library's parser takes it) is
// refused by kind like any other wrong value, and runs out of no stack.
TEST_F(BrokenAssets, DeepNestingIsRefusedByKind) {
  // The brackets balance, so this is well-formed JSON and only its kind is wrong.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  std::ofstream(m_dir / "levels/parking.json") << deep;
  EXPECT_EQ(LoadError(), Path("levels/parking.json") + ": must be an object, found a list");
  // First the nested lists were the whole document, so the message named no field; now they sit
  // inside a field that gets read, and the message must name it.
  std::ofstream(m_dir / "levels/parking.json") << "{\"mode\": " << deep << ", \"levels\": []}";
  EXPECT_EQ(LoadError(), Path("levels/parking.json") + ": field 'mode': must be a whole number, found a list");
}

// Objects with more keys than a node keeps in place still know every key read.
TEST(DataReader, ManyKeysReadAndOnlyTheUnreadOneRefused) {
  using scenes::detail::DataError;
  using scenes::detail::Node;
  // The keys go into the second entry of the list, so a right message has to carry the index, as
  // in 'list[1].k3'.
  json doc = {{"list", json::array({json::object(), json::object()})}};
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("k" + std::to_string(i));
  for (const std::string& k : keys) doc["list"][1][k] = 1;
  // The label, when there is one, stands between the file and the field in the message; the next
  // test leaves it empty and the message goes straight on to the field.
  const scenes::detail::Origin origin{"f.json", "level 2 (L2)"};
  const scenes::detail::JsonDocument read = scenes::detail::FromLibrary(doc);
  // Reads each key except the one at index skipped, then returns what Done complains of, or an
  // empty string. It builds its nodes anew on each call, and the later calls rely on that: a key
  // marked as read in the first call must count as unread again.
  auto readAllBut = [&](size_t skipped) -> std::string {
    const Node root(read.Root(), origin);
    const Node::ItemList items = root.Field("list").Items();
    const Node object = items[1];
    for (size_t i = 0; i < keys.size(); ++i)
      if (i != skipped) {
        EXPECT_EQ(object.Field(keys[i]).Integer(), 1);
      }
    try {
      // Done throws when the object has a key that was not asked for, so it belongs after the last
      // Field call.
      object.Done();
      return "";
    } catch (const DataError& e) {
      return e.message;
    }
  };
  // No key has the index keys.size(), so nothing is skipped and Done must accept the object.
  EXPECT_EQ(readAllBut(keys.size()), "");
  // One key with a low index and the very last one are left out in turn, so a record that loses
  // track after some number of keys would show up.
  EXPECT_EQ(readAllBut(3), "f.json: level 2 (L2): field 'list[1].k3': unknown field");
  EXPECT_EQ(readAllBut(39), "f.json: level 2 (L2): field 'list[1].k39': unknown field");
}

// The file's order does not choose which of two unknown fields is named:
// the first in sorted order is, whichever reader read the file.
TEST(DataReader, TheUnknownFieldNamedIsTheFirstInSortedOrder) {
  using scenes::detail::DataError;
  using scenes::detail::Node;
  // Read from text because the library's object type sorts its keys, which would hide the file's
  // order. Here 'alpha' comes third in the text, after 'zeta', yet must be the one named.
  const std::optional<scenes::detail::JsonDocument> doc =
      scenes::detail::ReadPlainJson(R"({"zeta": 1, "known": 2, "alpha": 3, "beta": 4})");
  ASSERT_TRUE(doc.has_value());
  const scenes::detail::Origin origin{"f.json", {}};
  const Node root(doc->Root(), origin);
  EXPECT_EQ(root.Field("known").Integer(), 2);
  try {
    root.Done();
    // Without this line, a Done that threw nothing would let the test pass.
    ADD_FAILURE() << "unknown fields passed";
  } catch (const DataError& e) {
    EXPECT_EQ(e.message, "f.json: field 'alpha': unknown field");
  }
}

TEST(LevelGeometry, RoadStripsAndBoxes) {
  // A 10 m wide strip along +x from the origin, 40 m long: capped 5 m past each end.
  const scenes::RoadSegment road{{0, 0, 0}, {40, 0, 0}, 10};
  struct Case {
    fs::Vec3 p;
    float outside;
  };
  // OutsideBy gives metres past the nearest edge, negative inside. At z = -7 the point is 7 m from
  // the centre line and the half width is 5, so the result is 2. At x = 46 it is 1 m past the cap,
  // which ends at 45. The cap is square: (44, 4) is 1 m inside both edges, where a rounded cap
  // would leave it about 0.66 m outside.
  for (const Case& c : {Case{{20, 0, 0}, -5}, Case{{20, 0, 4}, -1}, Case{{20, 0, -7}, 2}, Case{{-4, 0, 0}, -1},
                        Case{{46, 0, 0}, 1}, Case{{44, 0, 4}, -1}}) {
    EXPECT_NEAR(road.OutsideBy(c.p), c.outside, 1e-4) << c.p.x << "," << c.p.z;
  }
  const scenes::RoadSegment ramp{{0, 10, 0}, {0, 20, 50}, 6};
  // Height follows the distance along the ramp: 25 of 50 m is half way from 10 to 20, hence 15.
  // The point's own y of 0 plays no part.
  EXPECT_NEAR(ramp.HeightAt({0, 0, 25}), 15, 1e-4);
  // A box 4 wide and 10 long turned to face +x: its long side now runs along x.
  const scenes::Box box{{100, 0, 0}, {4, 3, 10}, 90};
  // Once turned, the box reaches 5 m either way along x and 2 m along z, so offsets of 4.5 and 1.5
  // are inside.
  EXPECT_TRUE(box.ContainsXZ({104.5f, 0, 1.5f}));
  // An offset of 1 along x and 3 along z would be inside the unturned box, so this fails if the
  // yaw is ignored.
  EXPECT_FALSE(box.ContainsXZ({101, 0, 3}));
  // The margin shrinks the box on each side: with 1 m the reach drops to 4 and 1, and the same
  // point is now outside.
  EXPECT_FALSE(box.ContainsXZ({104.5f, 0, 1.5f}, 1.0f));
  // The box stands on its position and is not centred on it in height: it spans y from 0 to 3, so
  // 2.9 is inside. A centred box would end at 1.5.
  EXPECT_TRUE(box.Contains({100, 2.9f, 0}));
  EXPECT_FALSE(box.Contains({100, 3.1f, 0}));
}

TEST(LevelGeometry, SlabsRunOnFarAtCornersAndLittleWhereTheRoadGoesStraightOn) {
  // An L: 8 m wide along +x, a 6 m wide turn to +z at (40,0,0), then straight
  // on along +z (a ramp) to its end.
  scenes::Level level;
  // Neighbouring segments share the exact same end point. The last one climbs 4 m but keeps its
  // heading along +z when seen from above.
  level.road = {{{0, 0, 0}, {40, 0, 0}, 8}, {{40, 0, 0}, {40, 0, 30}, 6}, {{40, 0, 30}, {40, 4, 60}, 6}};
  const auto& r = level.road;
  struct Case {
    size_t segment;
    fs::Vec3 end;
    float runOnM;
  };
  // At a loose end or a corner a slab runs on by half its own width, 4 m for the 8 m strip and 3 m
  // for the 6 m ones, so that the two slabs fill the corner between them. Where the heading does
  // not change it runs on by just 0.3 m, even though the slope does change.
  for (const Case& c : {Case{0, {0, 0, 0}, 4},  // a loose end: half the width
                        Case{0, {40, 0, 0}, 4}, Case{1, {40, 0, 0}, 3},  // the corner
                        Case{1, {40, 0, 30}, 0.3f}, Case{2, {40, 0, 30}, 0.3f},  // straight on, onto a ramp
                        Case{2, {40, 4, 60}, 3}}) {
    EXPECT_NEAR(level.RunOnM(r[c.segment], c.end), c.runOnM, 1e-4) << "segment " << c.segment;
  }
}

}  // namespace
