// Model files: a small glTF binary made here shows what the loader reads
// (node tree, colours converted from linear, normals made when absent,
// occlusion), broken files give an error naming the file instead of a crash,
// the shipped models carry their tintable parts and baked occlusion, and the
// generator still writes exactly the committed files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/model_file.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

// A .glb from its JSON and binary chunks.
std::vector<std::uint8_t> Glb(std::string json, const std::vector<std::uint8_t>& bin) {
  while (json.size() % 4) json += ' ';
  // Both chunks are padded to 4 bytes, as the format demands: JSON with spaces, so it still
  // parses, and binary with zeros. The fixture's 90 bytes become 92, the length its JSON declares.
  std::vector<std::uint8_t> blob = bin;
  while (blob.size() % 4) blob.push_back(0);
  std::vector<std::uint8_t> out;
  // Appends the lowest byte first, whatever the host's own byte order, because glTF binaries are
  // little-endian.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  u32(0x46546C67);
  u32(2);
  // The total counts the 12 byte file header and an 8 byte header for each of the two chunks. It
  // must use the padded sizes, so the padding comes first.
  u32(std::uint32_t(12 + 8 + json.size() + 8 + blob.size()));
  u32(std::uint32_t(json.size()));
  u32(0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  u32(std::uint32_t(blob.size()));
  u32(0x004E4942);
  out.insert(out.end(), blob.begin(), blob.end());
  return out;
}

// Copies each float's bytes through memcpy, which avoids reading the float through a pointer of
// another type.
void PutFloats(std::vector<std::uint8_t>& bin, std::initializer_list<float> values) {
  for (float v : values) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    bin.insert(bin.end(), b, b + 4);
  }
}

// One triangle facing up, grey in linear space, no normals, with occlusion,
// on a child node one metre above its root. Substitutions in `json` break it.
struct Fixture {
  // The offsets noted in the constructor are repeated in the JSON's bufferViews, so a change to
  // one needs the same change in the other. Both fields are open so that a test can break either.
  std::vector<std::uint8_t> bin;
  std::string json;
  Fixture() {
    // The order of the corners sets the facing: the edges (0,0,1) and (1,0,0) have the cross
    // product (0,1,0), which points up.
    PutFloats(bin, {0, 0, 0, 0, 0, 1, 1, 0, 0});           // positions: 36 bytes at 0
    PutFloats(bin, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});  // colours: 36 at 36
    PutFloats(bin, {1.0f, 0.5f, 0.25f});                   // occlusion: 12 at 72
    for (std::uint16_t i : {0, 1, 2}) {                    // indices: 6 at 84
      // Each index is 16 bits, low byte first. The values are below 256, so the high byte is 0.
      bin.push_back(std::uint8_t(i));
      bin.push_back(0);
    }
    json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
      "nodes":[{"name":"Root","children":[1]},{"name":"Leaf","translation":[0,1,0],"mesh":0}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"COLOR_0":1,"_AO":2},"indices":3,"mode":4}]}],
      "accessors":[
        {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,0,1]},
        {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
        {"bufferView":2,"componentType":5126,"count":3,"type":"SCALAR"},
        {"bufferView":3,"componentType":5123,"count":3,"type":"SCALAR"}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
        {"buffer":0,"byteOffset":72,"byteLength":12},{"buffer":0,"byteOffset":84,"byteLength":6}],
      "buffers":[{"byteLength":92}]})";
  }
  // Packs the file anew on each call, so the chunk lengths stay right after a replacement changes
  // the JSON's size.
  std::vector<std::uint8_t> Bytes() const { return Glb(json, bin); }
  // Changes only the first match, so the text must be long enough to pick the right place. Text
  // that is not found fails the test; otherwise an unbroken file would pass for a broken one.
  Fixture& Replace(const std::string& from, const std::string& to) {
    const std::size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return *this;
  }
};

TEST(ModelFile, ReadsNodesColoursOcclusionAndMakesMissingNormals) {
  ModelResult r = LoadModelBytes(Fixture().Bytes(), "triangle");
  ASSERT_TRUE(r.Ok()) << r.error;
  const Model& m = *r.model;
  ASSERT_EQ(m.nodes.size(), 2u);
  EXPECT_EQ(m.nodes[0].name, "Root");
  EXPECT_EQ(m.nodes[0].parent, -1);
  EXPECT_EQ(m.nodes[0].mesh, nullptr);
  const ModelNode* leaf = m.Find("Leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->parent, 0);
  EXPECT_FLOAT_EQ(leaf->translation.y, 1.0f);
  ASSERT_NE(leaf->mesh, nullptr);
  ASSERT_EQ(leaf->mesh->vertices.size(), 3u);
  ASSERT_EQ(leaf->mesh->indices.size(), 3u);
  // The sRGB curve gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.735.
  const MeshVertex& v = leaf->mesh->vertices[0];
  // Linear 0.5 is 0.735 in the encoding materials use.
  EXPECT_NEAR(v.color.r, 0.7354f, 0.002f);
  // The file's colours have three components, so the loader has to supply the alpha.
  EXPECT_FLOAT_EQ(v.color.a, 1.0f);
  EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f) << "made from the triangle, facing up";
  // Occlusion is stored as 1, 0.5 and 0.25 in vertex order, so a wrong stride or offset would show
  // here.
  EXPECT_FLOAT_EQ(leaf->mesh->vertices[1].occlusion, 0.5f);
  EXPECT_FLOAT_EQ(leaf->mesh->vertices[2].occlusion, 0.25f);
  // Bounds in the model's frame: the child's offset is carried up.
  EXPECT_FLOAT_EQ(m.boundsMin.y, 1.0f);
  EXPECT_FLOAT_EQ(m.boundsMax.x, 1.0f);
  EXPECT_FLOAT_EQ(m.boundsMax.z, 1.0f);
  // The radius belongs to the mesh alone: its farthest corner is 1 from the mesh's origin. With
  // the node's offset counted in, it would be about 1.41.
  EXPECT_NEAR(leaf->mesh->boundingRadius, 1.0f, 1e-5f);
}

TEST(ModelFile, BrokenFilesAreRefusedWithTheFileAndTheFault) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* expected;
  };
  // Each case swaps one piece of the JSON. Four positions need 48 bytes where the view has 36,
  // accessor 9 is asked for where there are four, and a stride of 4 is less than the 12 bytes of
  // one position. The cycle makes the root a child of its own child.
  const Case cases[] = {
      {"accessor past its buffer", R"("componentType":5126,"count":3,"type":"VEC3","min")",
       R"("componentType":5126,"count":4,"type":"VEC3","min")", "past the end"},
      {"lines, not triangles", R"("mode":4)", R"("mode":1)", "not made of triangles"},
      {"a node cycle", R"("name":"Leaf","translation")", R"("name":"Leaf","children":[0],"translation")",
       "reached twice"},
      {"missing accessor", R"("POSITION":0)", R"("POSITION":9)", "does not exist"},
      {"stride smaller than an element", R"("byteOffset":0,"byteLength":36})",
       R"("byteOffset":0,"byteLength":36,"byteStride":4})", "overlap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, so that one fault cannot hide behind the one before.
    Fixture f;
    f.Replace(c.from, c.to);
    ModelResult r = LoadModelBytes(f.Bytes(), "broken");
    EXPECT_FALSE(r.Ok()) << "loaded although " << c.what;
    // Searching backwards from position 0 can only match at the start, so this requires the
    // message to begin with the name given to the loader.
    EXPECT_EQ(r.error.rfind("broken", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  }
  // The third index names vertex 7 of 3.
  Fixture pastTheEnd;
  // Indices start at byte 84 with two bytes each, so the third one's low byte is at 88.
  pastTheEnd.bin[84 + 4] = 7;
  ModelResult r = LoadModelBytes(pastTheEnd.Bytes(), "broken");
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.error.find("index points past"), std::string::npos) << r.error;
  // 64 bytes are enough for a file header, so the input is not simply too short.
  ModelResult garbage = LoadModelBytes(std::vector<std::uint8_t>(64, 'x'), "garbage");
  EXPECT_FALSE(garbage.Ok());
  EXPECT_NE(garbage.error.find("not a glTF binary"), std::string::npos) << garbage.error;
}

TEST(ModelFile, AFolderLoadsEveryModelAndNamesTheFileThatFails) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const stdfs::path dir = stdfs::temp_directory_path() / ("model_folder_test_" + std::to_string(getpid()));
  stdfs::create_directories(dir);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the folder is loaded.
  auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
  };
  write("triangle.glb", Fixture().Bytes());
  write("notes.txt", {'h', 'i'});
  ModelLibraryResult ok = LoadModelFolder(dir);
  ASSERT_TRUE(ok.Ok()) << ok.error;
  EXPECT_EQ(ok.library->Count(), 1u) << "only .glb files are models";
  // Models are found by their file name without the extension.
  EXPECT_NE(ok.library->Find("triangle"), nullptr);
  EXPECT_EQ(ok.library->Find("notes"), nullptr);

  // The good triangle.glb is still in the folder, so this shows that one broken model fails the
  // whole load.
  write("zz_broken.glb", {'g', 'l', 'T', 'F'});
  ModelLibraryResult bad = LoadModelFolder(dir);
  EXPECT_FALSE(bad.Ok());
  EXPECT_NE(bad.error.find("zz_broken.glb"), std::string::npos) << bad.error;

  // A folder that does not exist counts as an empty one, not as an error.
  ModelLibraryResult none = LoadModelFolder(dir / "absent");
  ASSERT_TRUE(none.Ok());
  EXPECT_EQ(none.library->Count(), 0u);
  std::error_code ec;
  // With an error code the removal does not throw, so a failed cleanup does not fail the test.
  stdfs::remove_all(dir, ec);
}

TEST(ModelFile, ShippedModelsHaveTheirNamedPartsAndBakedOcclusion) {
  ModelLibraryResult shipped = LoadModelFolder(stdfs::path(FS_SOURCE_DIR) / "assets" / "models");
  ASSERT_TRUE(shipped.Ok()) << shipped.error;
  struct Expect {
    const char* model;
    std::vector<const char*> nodes;  // the parts the game tints or moves
  };
  const Expect expected[] = {{"house_gabled", {"Walls", "Roof", "Details"}},
                             {"house_broad", {"Walls", "Roof"}},
                             {"terrace_flat", {"Walls", "Roof"}},
                             {"shop_front", {"Walls", "Roof", "Awning", "Sign"}},
                             {"car_hatchback", {"Body", "Details"}},
                             {"bus_shelter", {"Shelter", "Sign"}},
                             {"street_lamp", {"Lamp"}},
                             {"fence_picket", {"Fence"}},
                             {"tree_broadleaf", {"Tree"}},
                             {"tree_pine", {"Tree"}}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.model);
    const Model* m = shipped.library->Find(e.model);
    ASSERT_NE(m, nullptr);
    for (const char* node : e.nodes) EXPECT_NE(m->Find(node), nullptr) << node;
    // Standing on the ground at the origin.
    EXPECT_NEAR(m->boundsMin.y, 0.0f, 0.05f);
    // The sum of both bounds is twice the distance of the middle from the origin, so the middle
    // may be off by up to 0.3 of the width. At width 4, bounds of -1 and 3 pass with 2 against
    // 2.4, while -0.5 and 3.5 fail with 3.
    EXPECT_LT(std::fabs(m->boundsMin.x + m->boundsMax.x), 0.6f * m->Size().x);
    // The start values lie at the wrong ends on purpose: a model without any vertices keeps them
    // and fails both checks below.
    float lowest = 1, highest = 0;
    for (const ModelNode& n : m->nodes) {
      // Nodes that only group others have no mesh.
      if (!n.mesh) continue;
      for (const MeshVertex& v : n.mesh->vertices) {
        lowest = std::min(lowest, v.occlusion);
        highest = std::max(highest, v.occlusion);
      }
    }
    EXPECT_LT(lowest, 0.8f) << "no corner or foot is darkened";
    EXPECT_GT(highest, 0.95f) << "nothing is in the open";
  }
  // Tinted parts are drawn white, so the tint is their colour.
  for (const char* tinted : {"Walls", "Roof"}) {
    const ModelNode* n = shipped.library->Find("house_gabled")->Find(tinted);
    // Stops here if the part is missing, because the next line reads its first vertex.
    ASSERT_TRUE(n && n->mesh);
    EXPECT_GT(n->mesh->vertices.front().color.r, 0.99f) << tinted;
  }
}

// A file that cannot be opened reads as empty. In the comparison below, a generated file with no
// committed partner therefore shows up as different, provided it has any content.
std::vector<char> ReadAll(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelGenerator, WritesExactlyTheCommittedFiles) {
  // Without python3 the generator cannot run, so the test is skipped and not failed.
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const stdfs::path source(FS_SOURCE_DIR);
  const stdfs::path out = stdfs::temp_directory_path() / ("model_generator_test_" + std::to_string(getpid()));
  // The single quotes keep paths with spaces in one piece for the shell.
  const std::string command = "python3 '" + (source / "scripts" / "make_models.py").string() + "' --out '" +
                              out.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> made, committed;
  // Takes every file the generator wrote, while the committed list takes only .glb files, so any
  // stray output shows up as a difference.
  for (const auto& e : stdfs::directory_iterator(out)) made.push_back(e.path().filename());
  for (const auto& e : stdfs::directory_iterator(source / "assets" / "models"))
    if (e.path().extension() == ".glb") committed.push_back(e.path().filename());
  // Directory iteration has no fixed order, so both lists are sorted before they are compared.
  std::sort(made.begin(), made.end());
  std::sort(committed.begin(), committed.end());
  EXPECT_EQ(made, committed) << "run scripts/make_models.py and commit assets/models";
  for (const std::string& name : made)
    EXPECT_TRUE(ReadAll(out / name) == ReadAll(source / "assets" / "models" / name))
        << name << " differs from what the generator writes: run scripts/make_models.py and commit it";
  std::error_code ec;
  stdfs::remove_all(out, ec);
}

}  // namespace
}  // namespace fs
