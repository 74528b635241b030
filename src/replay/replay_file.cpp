/*
 * Turns a recorded attempt into bytes and back, and moves those bytes to and from disk. Encode
 * lays out the body through Writer, deflates it and wraps it in a preamble and checksum; Decode
 * checks that envelope first, unpacks, and then has ReadBody check the values. The body carries no
 * field tags, so WriteBody and ReadBody must go through the same fields in the same order and
 * widths. A failed Reader stays failed, which lets ReadBody run on through a bad field and judge
 * once at its end.
 */
#include "replay/replay_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

namespace fs::replay {

namespace {

constexpr char kMagic[4] = {'F', 'S', 'R', 'P'};
// Magic, version, flags and the two sizes: 16 bytes, so the packed body starts at offset 16.
constexpr size_t kPreambleBytes = 4 + 2 + 2 + 4 + 4;
// Poses are kept to the millimetre and rotations to 1/32767.
constexpr float kPoseUnitsPerMetre = 1000.0f;
constexpr float kRotationUnits = 32767.0f;

// Moves the sign into the lowest bit, so that small differences either way stay short as a Var: 0,
// -1, 1, -2 become 0, 1, 2, 3. Unfolded, -1 would take ten bytes.
uint64_t ZigZag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t UnZigZag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

class Writer {
 public:
  void U8(uint8_t v) { m_out.push_back(v); }
  void Fixed(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) m_out.push_back(uint8_t(v >> (8 * i)));
  }
  // Seven bits a byte, lowest first, the top bit set while more follow: 300 goes out as AC 02.
  void Var(uint64_t v) {
    while (v >= 0x80) {
      m_out.push_back(uint8_t(v | 0x80));
      v >>= 7;
    }
    m_out.push_back(uint8_t(v));
  }
  void SVar(int64_t v) { Var(ZigZag(v)); }
  void F64(double v) { Fixed(std::bit_cast<uint64_t>(v), 8); }
  void F32(float v) { Fixed(std::bit_cast<uint32_t>(v), 4); }
  void Text(const std::string& s) {
    Var(s.size());
    m_out.insert(m_out.end(), s.begin(), s.end());
  }
  std::vector<uint8_t>& Bytes() { return m_out; }

 private:
  std::vector<uint8_t> m_out;
};

// Reads what Writer wrote; any read past the end or out of range leaves it
// failed, and every later read returns zeros.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Ok() const { return m_ok; }
  // Zero once failed, so a length or count checked against it cannot pass on stale bytes. m_at
  // never goes past m_size, which keeps the subtraction from wrapping.
  size_t Left() const { return m_ok ? m_size - m_at : 0; }
  void Fail() { m_ok = false; }
  uint8_t U8() { return uint8_t(Fixed(1)); }
  uint64_t Fixed(int bytes) {
    if (!m_ok || m_size - m_at < size_t(bytes)) return Fail(), 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(m_data[m_at++]) << (8 * i);
    return v;
  }
  uint64_t Var() {
    uint64_t v = 0;
    // Shifts 0 to 63 allow ten bytes, enough for 64 bits; a tenth byte that still asks for more is
    // a failure.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!m_ok || m_at >= m_size) return Fail(), 0;
      const uint8_t b = m_data[m_at++];
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    return Fail(), 0;
  }
  int64_t SVar() { return UnZigZag(Var()); }
  double F64() { return std::bit_cast<double>(Fixed(8)); }
  float F32() { return std::bit_cast<float>(uint32_t(Fixed(4))); }
  std::string Text(size_t maxBytes) {
    const uint64_t n = Var();
    if (n > maxBytes || n > Left()) return Fail(), std::string();
    std::string s(reinterpret_cast<const char*>(m_data + m_at), size_t(n));
    m_at += size_t(n);
    return s;
  }
  // A count of entries that each take at least minBytes: never more than
  // the bytes left could hold, so a damaged count cannot ask for memory.
  size_t Count(size_t minBytes) {
    const uint64_t n = Var();
    // Divides the bytes left rather than multiplying the count, which could overflow: with 40
    // bytes left and 9 an entry, a count of 5 fails.
    if (n > Left() / std::max<size_t>(1, minBytes)) return Fail(), 0;
    return size_t(n);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_ok = true;
};

// Rounds, since a grid value divided and multiplied again may come out just under its whole unit.
int32_t InputUnits(float v) { return int32_t(std::lround(v * kInputSteps)); }

void WriteBody(Writer& w, const Replay& r) {
  w.Text(r.buildId);
  w.Var(r.seed);
  w.Var(uint64_t(r.mode));
  w.Var(uint64_t(r.level));
  w.Var(uint64_t(r.bus));
  w.F64(r.start.real);
  w.F64(r.start.game);
  w.F64(r.start.scale);
  w.F64(r.start.fixedAccumulator);
  w.F64(r.start.clockSample);
  w.Var(r.start.frame);
  w.U8(uint8_t(r.outcome));
  w.Var(r.resultFrame);
  w.U8(r.clockSeconds ? 1 : 0);
  if (r.clockSeconds) w.F32(*r.clockSeconds);

  // Frame steps: the difference of each step's bits from the one before,
  // which is small or nothing when the frames keep a steady pace.
  w.Var(r.frameSeconds.size());
  // The first step is taken against zero and so goes out whole. Differences of bits, unlike
  // differences of seconds, give back each double exactly.
  int64_t lastBits = 0;
  for (double s : r.frameSeconds) {
    const int64_t bits = std::bit_cast<int64_t>(s);
    w.SVar(bits - lastBits);
    lastBits = bits;
  }
  w.Var(r.scales.size());
  uint32_t lastFrame = 0;
  for (const ScaleChange& c : r.scales) {
    // Entries must be in frame order: frames 5, 5, 9 are written as 5, 0, 4, while a step back
    // would wrap to a huge number.
    w.Var(c.frame - lastFrame);
    w.F64(c.scale);
    lastFrame = c.frame;
  }
  w.Var(r.commands.size());
  lastFrame = 0;
  for (const Command& c : r.commands) {
    w.Var(c.frame - lastFrame);
    w.U8(uint8_t(c.pass));
    w.U8(uint8_t(c.command));
    lastFrame = c.frame;
  }
  // Inputs as runs: how many steps an input holds, then what changed.
  w.Var(r.inputs.size());
  VehicleInput last;
  for (size_t i = 0; i < r.inputs.size();) {
    const VehicleInput& in = r.inputs[i];
    size_t run = 1;
    while (i + run < r.inputs.size() && r.inputs[i + run] == in) ++run;
    w.Var(run);
    const int32_t d[3] = {InputUnits(in.steer) - InputUnits(last.steer),
                          InputUnits(in.throttle) - InputUnits(last.throttle),
                          InputUnits(in.brake) - InputUnits(last.brake)};
    // Bits 0 to 2 say which of steer, throttle and brake have a difference following; bit 3 is the
    // handbrake's state itself, not a change of it. A new steer with the handbrake on gives 9 and
    // one number.
    const uint8_t flags = uint8_t((d[0] ? 1 : 0) | (d[1] ? 2 : 0) | (d[2] ? 4 : 0) | (in.handbrake ? 8 : 0));
    w.U8(flags);
    for (int k = 0; k < 3; ++k)
      if (d[k]) w.SVar(d[k]);
    last = in;
    i += run;
  }
  w.Var(r.hashes.size());
  for (uint32_t h : r.hashes) w.Fixed(h, 4);
  w.Var(r.poses.size());
  int64_t lastP[7] = {};
  for (const Pose& p : r.poses) {
    const float v[7] = {p.position.x * kPoseUnitsPerMetre, p.position.y * kPoseUnitsPerMetre,
                        p.position.z * kPoseUnitsPerMetre, p.rotation.x * kRotationUnits,
                        p.rotation.y * kRotationUnits, p.rotation.z * kRotationUnits,
                        p.rotation.w * kRotationUnits};
    for (int k = 0; k < 7; ++k) {
      // Differences are taken between rounded units, so rounding errors do not add up along the
      // drive: 12.3456 m is 12346, and 12.350 m after it is written as 4. A value that is not
      // finite has no rounding and is kept as 0.
      const int64_t q = std::isfinite(v[k]) ? std::llround(v[k]) : 0;
      w.SVar(q - lastP[k]);
      lastP[k] = q;
    }
  }
}

bool ReadBody(Reader& in, Replay& r, std::string& error) {
  r.buildId = in.Text(256);
  r.seed = in.Var();
  const uint64_t mode = in.Var(), level = in.Var(), bus = in.Var();
  // Tested at full width, before the casts to int could fold a huge number into range.
  if (mode > 100 || level > 1000 || bus > 1000) in.Fail();
  r.mode = int(mode), r.level = int(level), r.bus = int(bus);
  r.start.real = in.F64();
  r.start.game = in.F64();
  r.start.scale = in.F64();
  r.start.fixedAccumulator = in.F64();
  r.start.clockSample = in.F64();
  r.start.frame = in.Var();
  const uint8_t outcome = in.U8();
  if (outcome > uint8_t(Outcome::Failed)) in.Fail();
  r.outcome = Outcome(outcome);
  const uint64_t resultFrame = in.Var();
  if (resultFrame > UINT32_MAX) in.Fail();
  r.resultFrame = uint32_t(resultFrame);
  if (in.U8()) r.clockSeconds = in.F32();
  for (double v : {r.start.real, r.start.game, r.start.scale, r.start.fixedAccumulator, r.start.clockSample})
    if (!std::isfinite(v)) in.Fail();

  // The number given to Count is the fewest bytes an entry can take: one here, nine for a scale (a
  // frame difference and a double), three for a command.
  r.frameSeconds.resize(in.Count(1));
  int64_t lastBits = 0;
  for (double& s : r.frameSeconds) {
    lastBits += in.SVar();
    s = std::bit_cast<double>(lastBits);
    // Negated so that NaN, which fails every comparison, is refused along with negative steps.
    if (!(s >= 0) || !std::isfinite(s)) in.Fail();
  }
  const size_t frames = r.frameSeconds.size();
  r.scales.resize(in.Count(9));
  uint64_t frame = 0;
  for (ScaleChange& c : r.scales) {
    frame += in.Var();
    c.frame = uint32_t(frame);
    c.scale = in.F64();
    // Tests the 64-bit sum, since the narrowed c.frame could look in range when the sum is not.
    if (frame > frames || !(c.scale >= 0) || !std::isfinite(c.scale)) in.Fail();
  }
  r.commands.resize(in.Count(3));
  frame = 0;
  for (Command& c : r.commands) {
    frame += in.Var();
    c.frame = uint32_t(frame);
    const uint8_t pass = in.U8(), command = in.U8();
    // One frame past the end is allowed, because the recorder files a button pressed between
    // frames under the frame to come.
    if (frame > frames + 1 || pass > uint8_t(FramePass::Poll) || command < 1 || command > kLastLevelCommand) in.Fail();
    c.pass = FramePass(pass);
    c.command = LevelCommand(command);
  }
  const uint64_t steps = in.Var();
  // Runs make many steps of a few bytes: bounded by the frames instead, at
  // the engine's most steps a frame.
  if (steps > uint64_t(frames) * 8 + 8) in.Fail();
  // Reserved only once the count has passed its bound; 600 frames allow at most 4808 steps.
  r.inputs.reserve(in.Ok() ? size_t(steps) : 0);
  int32_t units[3] = {};
  bool handbrake = false;
  while (in.Ok() && r.inputs.size() < steps) {
    const uint64_t run = in.Var();
    const uint8_t flags = in.U8();
    // A run has to hold at least one step and end within the count. The loop's condition keeps the
    // subtraction from wrapping.
    if (run == 0 || run > steps - r.inputs.size() || flags > 15) {
      in.Fail();
      break;
    }
    // Units carry over from run to run, so an axis without its flag keeps its last value.
    for (int k = 0; k < 3; ++k)
      if (flags & (1 << k)) units[k] += int32_t(in.SVar());
    handbrake = flags & 8;
    const int32_t full = int32_t(kInputSteps);
    // The same ranges as Quantize: steer and throttle go both ways, brake from 0 up.
    if (std::abs(units[0]) > full || std::abs(units[1]) > full || units[2] < 0 || units[2] > full) in.Fail();
    // The file holds steer before throttle, but VehicleInput takes throttle first, hence units[1]
    // before units[0].
    const VehicleInput input{units[1] / kInputSteps, units[0] / kInputSteps, units[2] / kInputSteps, handbrake};
    r.inputs.insert(r.inputs.end(), size_t(run), input);
  }
  r.hashes.resize(in.Count(4));
  for (uint32_t& h : r.hashes) h = uint32_t(in.Fixed(4));
  r.poses.resize(in.Count(7));
  int64_t lastP[7] = {};
  for (Pose& p : r.poses) {
    float v[7];
    for (int k = 0; k < 7; ++k) v[k] = float(lastP[k] += in.SVar());
    p.position = {v[0] / kPoseUnitsPerMetre, v[1] / kPoseUnitsPerMetre, v[2] / kPoseUnitsPerMetre};
    p.rotation = {v[3] / kRotationUnits, v[4] / kRotationUnits, v[5] / kRotationUnits, v[6] / kRotationUnits};
  }
  // Must come before the test of Left, which is 0 after a failure and would let a damaged body
  // pass as fully read.
  if (!in.Ok()) {
    error = "the replay is damaged (its contents do not add up)";
    return false;
  }
  if (in.Left() != 0) {
    error = "the replay is damaged (data after its end)";
    return false;
  }
  return true;
}

void PutFixed(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t Crc(const uint8_t* data, size_t size) {
  return uint32_t(crc32(crc32(0L, Z_NULL, 0), data, uInt(size)));
}

}  // namespace

// Puts an input on the grid the file can hold. The recorder hands the result back to the bus as
// well, so the run drives with what is kept. NaN would slip through the clamp, so it becomes 0,
// and so does infinity; a throttle of -1.4 becomes -1 and a brake of -0.2 becomes 0.
VehicleInput Quantize(const VehicleInput& input) {
  auto grid = [](float v, float lo) {
    if (!std::isfinite(v)) return 0.0f;
    return std::round(std::clamp(v, lo, 1.0f) * kInputSteps) / kInputSteps;
  };
  return {grid(input.throttle, -1.0f), grid(input.steer, -1.0f), grid(input.brake, 0.0f), input.handbrake};
}

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Won:
      return "won";
    case Outcome::Failed:
      return "failed";
    case Outcome::Left:
      break;
  }
  return "left";
}

// An empty result means that packing failed; a packed replay has at least its preamble and
// checksum.
std::vector<uint8_t> Encode(const Replay& replay) {
  Writer body;
  WriteBody(body, replay);
  const std::vector<uint8_t>& raw = body.Bytes();
  // The worst case for this size, so the output has room; compress2 then sets packedSize to what
  // it used.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutFixed(out, kFormatVersion, 2);
  PutFixed(out, 0, 2);
  PutFixed(out, raw.size(), 4);
  PutFixed(out, packed.size(), 4);
  out.insert(out.end(), packed.begin(), packed.end());
  // The checksum is worked out before its own bytes are appended, so it covers the preamble and
  // the packed body.
  PutFixed(out, Crc(out.data(), out.size()), 4);
  return out;
}

DecodeResult Decode(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return {{}, "not a replay file"};
  Reader head(bytes.data(), bytes.size());
  head.Fixed(4);
  const uint16_t version = uint16_t(head.Fixed(2));
  head.Fixed(2);
  const uint32_t rawSize = uint32_t(head.Fixed(4));
  const uint32_t packedSize = uint32_t(head.Fixed(4));
  if (!head.Ok()) return {{}, "the replay is cut short"};
  // Judged before the lengths and the checksum, so that a newer format is named as such and not
  // reported as damage.
  if (version > kFormatVersion)
    return {{}, "the replay is of format " + std::to_string(version) + ", newer than this game reads (" +
                    std::to_string(kFormatVersion) + ")"};
  if (version == 0) return {{}, "not a replay file"};
  // The length must match exactly: a packed size of 1000 needs a file of 1020 bytes.
  if (bytes.size() < kPreambleBytes + size_t(packedSize) + 4) return {{}, "the replay is cut short"};
  if (bytes.size() > kPreambleBytes + size_t(packedSize) + 4) return {{}, "the replay is damaged (data after its end)"};
  const size_t crcAt = kPreambleBytes + packedSize;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= uint32_t(bytes[crcAt + i]) << (8 * i);
  if (Crc(bytes.data(), crcAt) != stored) return {{}, "the replay is damaged (its checksum does not match)"};
  // Checked before the buffer is made, as the size comes from the file.
  if (rawSize > kMaxBodyBytes) return {{}, "the replay is damaged (it claims to be too large)"};

  std::vector<uint8_t> raw(rawSize);
  // Goes in as the room available and comes out as the bytes unpacked; fewer than rawSize means
  // the preamble's size was wrong.
  uLongf got = rawSize;
  if (uncompress(raw.data(), &got, bytes.data() + kPreambleBytes, packedSize) != Z_OK || got != rawSize)
    return {{}, "the replay is damaged (it does not unpack)"};
  Reader in(raw.data(), raw.size());
  Replay replay;
  std::string error;
  if (!ReadBody(in, replay, error)) return {{}, error};
  return {std::move(replay), {}};
}

DecodeResult ReadReplayFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return {{}, path.string() + ": " + ec.message()};
  if (size > kMaxBodyBytes) return {{}, path.string() + ": not a replay file (too large)"};
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    return {{}, path.string() + ": cannot be read"};
  DecodeResult result = Decode(bytes);
  if (!result.Ok()) result.error = path.string() + ": " + result.error;
  return result;
}

bool WriteReplayFile(const std::filesystem::path& path, const Replay& replay, std::string& error) {
  const std::vector<uint8_t> bytes = Encode(replay);
  if (bytes.empty()) {
    error = "the replay could not be packed";
    return false;
  }
  std::error_code ec;
  // A failure here is not looked at: without the folder mkstemp fails next and gives the reason.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // In the target's own folder, so that the rename stays on one file system and replaces the old
  // file in a single step.
  std::string temp = path.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = path.parent_path().string() + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A write may be interrupted or take only part of the bytes; the loop goes on from done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // The data must be on disk before the rename, or a power cut could leave the final name on an
  // incomplete file.
  const bool written = done == bytes.size() && fsync(fd) == 0;
  // Saved because close may change errno before the message is made.
  const int writeErrno = errno;
  close(fd);
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path.string() + ": " + std::strerror(written ? errno : writeErrno);
    unlink(temp.c_str());
    return false;
  }
  // The rename itself lasts once the folder is on disk.
  if (const int dir = open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
      dir >= 0) {
    // The result is not checked: the file already stands under its name, so the write counts as
    // done.
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace fs::replay
