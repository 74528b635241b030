// The replay file: what goes in comes out, and whatever else it is given is
// refused with a reason instead of read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <fstream>

#include "replay/replay_file.h"

namespace fs::replay {
namespace {

// Builds a replay whose parts agree with one another, since Decode refuses contents that do not
// add up: 300 frames, 400 steps, commands and result on frames below 300, one hash per 60 full
// steps (6) and one pose per 6 steps (steps 0 to 396, so 67). The scale changes at frames 40 and
// 95 go with the pause and the resume. Resume and Horn share a frame and a pass, so their order is
// tested too. Inputs are quantized first, which lets them be compared exactly after a round trip.
// A float would round 12.5 + 1e-9 to 12.5.
Replay Sample() {
  Replay r;
  r.buildId = "0.1.0+test";
  r.seed = 42;
  r.mode = 2, r.level = 7, r.bus = 3;
  r.start = {12.5, 11.25, 1.0, 0.004, 12.5 + 1e-9, 750};
  // Steady frames with the odd long one, the way a window's clock runs.
  for (int i = 0; i < 300; ++i) r.frameSeconds.push_back(i % 50 == 49 ? 0.034 : (i % 2 ? 0.016 : 0.017));
  r.scales = {{40, 0.0}, {95, 1.0}};
  r.commands = {{1, FramePass::BetweenFrames, LevelCommand::StoryLine},
                {40, FramePass::Poll, LevelCommand::Pause},
                {95, FramePass::Poll, LevelCommand::Resume},
                {95, FramePass::Poll, LevelCommand::Horn}};
  for (int i = 0; i < 400; ++i)
    r.inputs.push_back(Quantize({i < 100 ? 1.0f : 0.3f, std::sin(i * 0.05f), i > 380 ? 1.0f : 0.0f, i > 390}));
  r.hashes = {0xdeadbeef, 1, 0x12345678, 0xffffffff, 7, 8};
  for (int i = 0; i < 67; ++i)
    r.poses.push_back({{i * 0.5f, 0.125f, -i * 0.25f}, Quat::AxisAngle(Vec3::Up(), i * 0.01f)});
  r.outcome = Outcome::Won;
  r.resultFrame = 290;
  r.clockSeconds = 41.5f;
  return r;
}

TEST(ReplayFile, KeepsEverythingItIsGiven) {
  const Replay in = Sample();
  const DecodeResult out = Decode(Encode(in));
  // An assert, since out.replay holds nothing to dereference when decoding failed.
  ASSERT_TRUE(out.Ok()) << out.error;
  const Replay& r = *out.replay;
  EXPECT_EQ(r.buildId, in.buildId);
  EXPECT_EQ(r.seed, in.seed);
  EXPECT_EQ(std::tie(r.mode, r.level, r.bus), std::tie(in.mode, in.level, in.bus));
  EXPECT_EQ(r.start, in.start);
  EXPECT_EQ(r.frameSeconds, in.frameSeconds);  // to the bit: a replay's frames depend on it
  EXPECT_EQ(r.scales, in.scales);
  EXPECT_EQ(r.commands, in.commands);
  EXPECT_EQ(r.inputs, in.inputs);
  EXPECT_EQ(r.hashes, in.hashes);
  ASSERT_EQ(r.poses.size(), in.poses.size());
  for (size_t i = 0; i < r.poses.size(); ++i) {
    // Poses are the one part allowed to lose precision in the file: a millimetre in position, 1e-4
    // in rotation.
    EXPECT_LE(Length(r.poses[i].position - in.poses[i].position), 0.001f) << i;
    // The sample turns about the up axis alone, so y is the part of the quaternion that changes
    // along with w.
    EXPECT_NEAR(r.poses[i].rotation.y, in.poses[i].rotation.y, 1e-4f) << i;
  }
  EXPECT_EQ(r.outcome, in.outcome);
  EXPECT_EQ(r.resultFrame, in.resultFrame);
  EXPECT_EQ(r.clockSeconds, in.clockSeconds);
}

TEST(ReplayFile, AMinuteOfDrivingIsAFewKilobytes) {
  // A minute at 60 frames a second, with a wall clock's frame steps and a
  // hand on the wheel that never rests.
  Replay r = Sample();
  r.frameSeconds.clear();
  r.inputs.clear();
  r.poses.clear();
  r.hashes.clear();
  for (int i = 0; i < 3600; ++i) {
    const double now = 20.0 + i / 60.0;
    // The difference of two clock readings cut to whole milliseconds, so steps alternate between
    // about 0.016 and 0.017: from 20.0 the first goes 20.000 to 20.016, the next 20.016 to 20.033.
    // Subtracting readings near 20 leaves rounding in the last bits, so equal-looking steps are
    // not the same double.
    r.frameSeconds.push_back(std::floor((now + 1 / 60.0) * 1000) / 1000 - std::floor(now * 1000) / 1000);
    r.inputs.push_back(Quantize({0.6f + 0.3f * std::sin(i * 0.01f), std::sin(i * 0.03f), 0, false}));
    // The unsigned product wraps and scatters the values, so the hashes offer no pattern that
    // would flatter the size.
    if (i % 60 == 0) r.hashes.push_back(uint32_t(i * 2654435761u));
    if (i % 6 == 0) r.poses.push_back({{i * 0.2f, 0.5f, std::sin(i * 0.01f) * 30}, Quat::AxisAngle(Vec3::Up(), i * 0.002f)});
  }
  // The 3600 frame times alone would take 28,800 bytes as plain doubles, so the limit holds only
  // while the encoding packs them.
  EXPECT_LT(Encode(r).size(), 10u * 1024);
}

TEST(ReplayFile, InputsSitOnTheGrid) {
  const VehicleInput q = Quantize({0.70001f, -2.0f, std::nanf(""), true});
  // 0.70001 * 128 is about 89.6, which rounds to 90, so throttle becomes 90 / 128 = 0.703125.
  EXPECT_EQ(q.throttle, std::round(0.70001f * 128) / 128);
  // Out-of-range values are clamped, and NaN turns into 0, so neither can reach a recorded run.
  EXPECT_EQ(q.steer, -1.0f);
  EXPECT_EQ(q.brake, 0.0f);
  EXPECT_TRUE(q.handbrake);
  // Quantizing twice changes nothing, so an input already on the grid can pass through again
  // without drifting.
  EXPECT_EQ(Quantize(q), q);
}

TEST(ReplayFile, RefusesWhatIsNotAWholeReplayOfItsVersion) {
  const std::vector<uint8_t> good = Encode(Sample());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "not a replay file"});
  cases.push_back({"a text file", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a replay file"});
  cases.push_back({"cut in the preamble", {good.begin(), good.begin() + 10}, "cut short"});
  cases.push_back({"cut in the body", {good.begin(), good.end() - 30}, "cut short"});
  std::vector<uint8_t> flipped = good;
  // Flips a single bit in the middle; the length stays right, so the checksum has to catch it.
  flipped[good.size() / 2] ^= 0x40;
  cases.push_back({"a byte changed", flipped, "checksum"});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"data after the end", longer, "after its end"});
  std::vector<uint8_t> newer = good;
  // Byte 4 belongs to the format version. A newer file must be reported as newer, not as damaged,
  // though the rest of it is unchanged.
  newer[4] = uint8_t(kFormatVersion + 1);
  cases.push_back({"a newer version", newer, "newer than this game reads"});
  for (const Case& c : cases) {
    const DecodeResult r = Decode(c.bytes);
    EXPECT_FALSE(r.Ok()) << c.name;
    // Looks for part of the message, so the wording around it may change while the reason must
    // stay.
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(ReplayFile, ContentsThatDoNotAddUpAreRefused) {
  // Whole files with a good checksum whose contents cannot be a run: more
  // steps than their frames could hold, a press after the last frame.
  Replay steps = Sample();
  // Two frames remain for the sample's 400 steps.
  steps.frameSeconds.resize(2);
  Replay press = Sample();
  // Frame 305 of a run with 300 frames.
  press.commands.push_back({uint32_t(press.frameSeconds.size() + 5), FramePass::Poll, LevelCommand::Horn});
  for (const Replay* r : {&steps, &press}) {
    // Encode writes these contents as they are and gives them a valid checksum, so the refusal has
    // to come from Decode's look at the contents.
    const DecodeResult out = Decode(Encode(*r));
    EXPECT_FALSE(out.Ok());
    EXPECT_NE(out.error.find("damaged"), std::string::npos) << out.error;
  }
}

TEST(ReplayFile, WritesWholeFilesAndNamesTheOnesItCannotRead) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("replay_file_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Neither dir nor "sub" exists yet, so writing has to create the parent directories.
  const std::filesystem::path path = dir / "sub" / "a.fsreplay";
  std::string error;
  ASSERT_TRUE(WriteReplayFile(path, Sample(), error)) << error;
  // Nothing but the file itself is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1);
  const DecodeResult read = ReadReplayFile(path);
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(read.replay->inputs, Sample().inputs);

  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is read.
  std::ofstream(dir / "junk.fsreplay") << "junk";
  const DecodeResult junk = ReadReplayFile(dir / "junk.fsreplay");
  EXPECT_FALSE(junk.Ok());
  // The message has to begin the reason with the file's name, so a player with many replays can
  // tell which one failed.
  EXPECT_NE(junk.error.find("junk.fsreplay: not a replay file"), std::string::npos) << junk.error;
  // A missing file comes back as a failed result, like a damaged one, and not as an exception.
  EXPECT_FALSE(ReadReplayFile(dir / "missing.fsreplay").Ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fs::replay
