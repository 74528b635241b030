// The game's sources keep the layering of src/layers.txt, and the check finds
// what breaks it: an upward include, a cycle between folders of one layer
// (the kind the menu and the level once had), a folder left out of the file.

#include "include_layering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fsys = std::filesystem;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(IncludeLayering, TheGameKeepsItsLayers) {
  const fsys::path src = fsys::path(FS_SOURCE_DIR) / "src";
  const std::vector<std::string> problems = layering::CheckTree(src, src / "layers.txt");
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  // The check looked at real edges: the game does include across folders.
  EXPECT_GT(layering::CollectEdges(src).size(), 100u);
}

// A small tree in a temporary folder: files and what each includes.
class Tree {
 public:
  // Named by the process too: other checkouts may run the same test at once.
  explicit Tree(const std::string& name)
      : m_root(fsys::temp_directory_path() / ("fs_layering_" + std::to_string(getpid()) + "_" + name)) {
    fsys::remove_all(m_root);
    fsys::create_directories(m_root);
  }
  ~Tree() { fsys::remove_all(m_root); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  void File(const std::string& path, std::initializer_list<std::string> includes) {
    const fsys::path file = m_root / path;
    fsys::create_directories(file.parent_path());
    std::ofstream out(file);
    for (const std::string& inc : includes) out << "#include \"" << inc << "\"\n";
    out << "#include <vector>\n";
  }
  std::vector<std::string> Check(const std::string& layerText) {
    const fsys::path layers = m_root / "layers.txt";
    std::ofstream(layers) << layerText;
    return layering::CheckTree(m_root, layers);
  }

 private:
  fsys::path m_root;
};

constexpr const char* kLayers =
    "# top first\n"
    "app\n"
    "scenes autopilot\n"
    "rewards level menus ads\n"
    "state\n"
    "platform/engine platform/prefs\n";

// The layering as it stands: down, and sideways without a cycle.
void BuildLayeredTree(Tree& t) {
  t.File("platform/engine/engine.h", {});
  t.File("platform/prefs/prefs_store.h", {});
  t.File("state/prefs_keys.h", {"platform/prefs/prefs_store.h"});
  t.File("ads/ads_manager.h", {"platform/engine/engine.h", "state/prefs_keys.h"});
  t.File("level/player_handler_vx.cpp", {"level/player_handler_vx.h", "ads/ads_manager.h"});
  t.File("level/player_handler_vx.h", {"platform/engine/engine.h"});
  t.File("menus/main_script_vxus.h", {"ads/ads_manager.h", "state/prefs_keys.h"});
  t.File("rewards/reward_dispatch.cpp", {"level/player_handler_vx.h", "menus/main_script_vxus.h"});
  t.File("scenes/level_data.h", {"platform/engine/engine.h"});
  t.File("autopilot/autopilot.h", {"scenes/level_data.h"});
  t.File("app/main.cpp", {"scenes/level_data.h", "autopilot/autopilot.h", "rewards/reward_dispatch.h"});
}

TEST(IncludeLayering, DownwardAndAcyclicSidewaysEdgesPass) {
  Tree t("ok");
  BuildLayeredTree(t);
  EXPECT_EQ(Joined(t.Check(kLayers)), "");
}

TEST(IncludeLayering, TheMenuAndLevelCycleFailsWithTheFilesThatCloseIt) {
  // The horn setting read from the menu, the reward dispatch kept in menus.
  Tree t("cycle");
  BuildLayeredTree(t);
  t.File("level/player_handler_vx.cpp", {"menus/main_script_vxus.h"});
  t.File("menus/reward_dispatch.cpp", {"level/player_handler_vx.h"});
  const std::vector<std::string> problems = t.Check(kLayers);
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_NE(problems[0].find("include cycle"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("level/player_handler_vx.cpp:1 (level -> menus)"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("menus/reward_dispatch.cpp:1 (menus -> level)"), std::string::npos) << problems[0];
}

TEST(IncludeLayering, UpwardIncludesFailEachWithItsPlace) {
  struct Case {
    const char* file;
    const char* include;
    const char* edge;
  };
  for (Case c : {Case{"state/handler_registry.cpp", "level/player_handler_vx.h", "state -> level"},
                 Case{"platform/engine/engine.cpp", "state/prefs_keys.h", "platform/engine -> state"},
                 Case{"level/level_handlers.cpp", "scenes/level_data.h", "level -> scenes"},
                 Case{"scenes/play_scene.cpp", "app/main.h", "scenes -> app"}}) {
    Tree t("up");
    BuildLayeredTree(t);
    t.File("app/main.h", {});
    t.File(c.file, {"platform/engine/engine.h", c.include});
    const std::vector<std::string> problems = t.Check(kLayers);
    ASSERT_EQ(problems.size(), 1u) << c.file << "\n" << Joined(problems);
    EXPECT_EQ(problems[0], std::string("upward include: ") + c.file + ":2 (" + c.edge + ")");
  }
}

TEST(IncludeLayering, FoldersMustEachBeNamedOnce) {
  Tree t("names");
  BuildLayeredTree(t);
  t.File("world/player_vx.h", {"level/player_handler_vx.h"});
  EXPECT_EQ(t.Check(kLayers), std::vector<std::string>{"folder not in the layer file: world"});
  std::string layers = kLayers;
  layers.replace(layers.find("ads\n"), 4, "ads world\n");
  EXPECT_EQ(t.Check(layers), std::vector<std::string>{});
  EXPECT_EQ(t.Check(layers + "ads\n"), std::vector<std::string>{"folder named twice: ads"});
}

TEST(IncludeLayering, LibraryAndNeighbourHeadersAreNotEdges) {
  Tree t("plain");
  BuildLayeredTree(t);
  // A header beside the file, a library path that looks like a folder of
  // ours but is not one, and a system header.
  t.File("state/prefs_keys.cpp", {"prefs_keys.h", "nlohmann/json.hpp", "world/not_ours.h"});
  EXPECT_EQ(Joined(t.Check(kLayers)), "");
}

}  // namespace
