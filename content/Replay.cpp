/*
 * Turns a battle's input into a checksummed file, reads it back, and plays it again to check that
 * the match comes out the same. While a match runs, ReplayRecorder gathers one PlayerInput a
 * frame; at the end it joins them to the match record and encodes them to disk. Reading goes the
 * other way and refuses a file from another build. verifyReplay then feeds the frames into a new
 * simulation and compares state hashes. The encoder and the decoder share no description of the
 * layout, so their field order has to be kept alike by hand.
 */
#include "content/Replay.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "battle/gameConfigs.h"
#include "content/EmbeddedData.h"
#include "content/Simulation.h"
#include "content/StateHash.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Compress.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"

namespace kestrune::content {
namespace {

constexpr std::string_view kMagic = "KSTRPLAY";
// Bumped whenever the simulation's code changes what a seed and an input give.
constexpr std::string_view kSimulationRevision = "1";
constexpr size_t kHeadSize = 8 + 2 + 4;  // magic, format, body length
constexpr uint32_t kMaxFrames = 90000 * 4;  // four times the longest headless match
constexpr uint32_t kMaxListed = 4096;       // settings or hashes; far more than a file holds
// The preferences the battle reads: the player's name is on the robot and in the tables.
constexpr const char* kReplaySettings[] = {"playerName"};
constexpr const char* kTutorialSetting = "tut";  // a whole number: 0 while the tutorial runs

// ---- bytes ----------------------------------------------------------------------------------

class Writer {
 public:
  std::string bytes;
  // Lowest byte first whatever the machine's own order, so a uint16_t of 0x0102 becomes 02 01. The
  // width comes from the argument's type, so the casts at the calls are part of the file's layout
  // and the matching read must name the same type.
  template <class T>
  void fixed(T value) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(char(uint64_t(value) >> (8 * i) & 0xff));
  }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  // Values under 128 take one byte, which keeps short runs and unchanged floats small.
  void varint(uint64_t value) {
    while (value >= 0x80) {
      bytes.push_back(char(value & 0x7f | 0x80));
      value >>= 7;
    }
    bytes.push_back(char(value));
  }
  void text(std::string_view s) {
    fixed(uint32_t(s.size()));
    bytes.append(s);
  }
};

// After a failed read, ok() stays false and later reads give zero or empty values, so a caller may
// read a row of fields and check ok() once before using them.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  template <class T>
  T fixed() {
    if (bytes_.size() - at_ < sizeof(T)) return fail<T>();
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t(uint8_t(bytes_[at_ + i])) << (8 * i);
    at_ += sizeof(T);
    return T(value);
  }
  uint64_t varint() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_.size()) return fail<uint64_t>();
      const uint8_t byte = uint8_t(bytes_[at_++]);
      value |= uint64_t(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return fail<uint64_t>();
  }
  std::string_view take(size_t n) {
    // Compared with what is left, not as at_ + n, so that a huge length read from a file cannot
    // overflow the sum.
    if (bytes_.size() - at_ < n) return fail<std::string_view>();
    const std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }
  std::string text() { return std::string(take(fixed<uint32_t>())); }

 private:
  template <class T>
  T fail() {
    ok_ = false;
    at_ = bytes_.size();
    return T{};
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// ---- input ----------------------------------------------------------------------------------
// A run of equal frames is its length and one frame; a frame is its flags and each float's bits
// XOR-ed with the frame before, as a varint: what does not change costs a single zero byte. A
// frame the autopilot steered alone has the move stick's values zero, so a stretch of its steering
// is a single run.

constexpr uint8_t kMovePressed = 1;
constexpr uint8_t kAimPressed = 2;
constexpr uint8_t kAutopilotMove = 4;  // from format 2 on
// The tutorial's presses; a format 2 file of an earlier build never has it, and such a file is
// refused by its build id anyway.
constexpr uint8_t kContinuePressed = 8;

// The bits rather than the values, so that a repeated float XORs to zero. decodeInput relies on
// the order: 0 is the frame length, 1 and 2 the move stick, 3 and 4 the aim stick.
std::array<uint32_t, 5> floatsOf(const PlayerInput& in) {
  return {std::bit_cast<uint32_t>(in.frameSeconds), std::bit_cast<uint32_t>(in.move.x), std::bit_cast<uint32_t>(in.move.y),
          std::bit_cast<uint32_t>(in.aim.x), std::bit_cast<uint32_t>(in.aim.y)};
}

// Three opening frames of 0.02 seconds with the sticks at rest make one run: 03, flags 00, five
// bytes for the bits of 0.02 and four zero bytes, 11 in all. If the next frame differs only in
// aimPressed it costs 7: its run, flags 02 and five zeros.
std::string encodeInput(const std::vector<PlayerInput>& frames) {
  Writer out;
  std::array<uint32_t, 5> last{};
  for (size_t i = 0; i < frames.size();) {
    size_t run = 1;
    while (i + run < frames.size() && frames[i + run] == frames[i]) ++run;
    out.varint(run);
    out.bytes.push_back(char((frames[i].movePressed ? kMovePressed : 0) | (frames[i].aimPressed ? kAimPressed : 0) |
                             (frames[i].autopilotMove ? kAutopilotMove : 0) |
                             (frames[i].continuePressed ? kContinuePressed : 0)));
    const std::array<uint32_t, 5> now = floatsOf(frames[i]);
    for (size_t k = 0; k < now.size(); ++k) out.varint(now[k] ^ last[k]);
    // Set once a run, since its frames are alike; decodeInput has to move its own copy at the same
    // point, or the floats after it come out wrong.
    last = now;
    i += run;
  }
  return out.bytes;
}

// Undoes encodeInput, and gives nothing when the bytes do not fit the header's values. The flags
// allowed are 15 from format 2 on with the autopilot, 11 without it, and 3 for format 1. No bytes
// with a count of 0 is an empty list, not a failure.
std::optional<std::vector<PlayerInput>> decodeInput(std::string_view bytes, uint32_t count, bool autopilot,
                                                    uint16_t format) {
  // Format 1 kept every stick value, and only a match the autopilot played has frames it steered.
  const uint8_t known = kMovePressed | kAimPressed | (format >= 2 && autopilot ? kAutopilotMove : 0) |
                        (format >= 2 ? kContinuePressed : 0);
  Reader in(bytes);
  std::vector<PlayerInput> frames;
  frames.reserve(count);
  std::array<uint32_t, 5> last{};
  while (!in.atEnd() && in.ok()) {
    const uint64_t run = in.varint();
    const uint8_t flags = in.fixed<uint8_t>();
    std::array<uint32_t, 5> now{};
    for (size_t k = 0; k < now.size(); ++k) now[k] = uint32_t(in.varint()) ^ last[k];
    // Checked before the insert below, so frames never grows past count and the subtraction cannot
    // wrap. With a count of 100 and 90 frames read, a run of 10 passes and one of 11 fails.
    if (!in.ok() || run == 0 || run > count - frames.size() || (flags & ~known) != 0) return std::nullopt;
    const bool autopilotMove = (flags & kAutopilotMove) != 0;
    if (autopilotMove && (now[1] != 0 || now[2] != 0 || (flags & kMovePressed) != 0)) return std::nullopt;
    last = now;
    PlayerInput frame;
    frame.frameSeconds = std::bit_cast<float>(now[0]);
    frame.move = {std::bit_cast<float>(now[1]), std::bit_cast<float>(now[2])};
    frame.aim = {std::bit_cast<float>(now[3]), std::bit_cast<float>(now[4])};
    frame.movePressed = (flags & kMovePressed) != 0;
    frame.aimPressed = (flags & kAimPressed) != 0;
    frame.autopilotMove = autopilotMove;
    frame.continuePressed = (flags & kContinuePressed) != 0;
    frames.insert(frames.end(), size_t(run), frame);
  }
  if (!in.ok() || frames.size() != count) return std::nullopt;
  return frames;
}

std::string hex(uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

// Ties a replay to the content it was recorded with, as decodeReplay refuses any other id. The
// hash covers the embedded files alone, by name, bytes and order; a code change that alters
// matches shows only through kSimulationRevision.
std::string buildId() {
  // FNV-1a over the names and bytes of the content data: new tuning is a new build.
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](std::string_view s) {
    for (const char c : s) h = (h ^ uint8_t(c)) * 0x100000001b3ull;
  };
  for (const EmbeddedFile& file : embeddedFiles()) {
    mix(file.name);
    mix(file.text);
  }
  return "sim" + std::string(kSimulationRevision) + "-" + hex(h);
}

// decodeReplay reads the fields by position, so one added, moved or resized here needs the same
// change there and a new kReplayFormat. The body is built first because its length goes into the
// head before it.
std::string encodeReplay(const Replay& replay) {
  Writer body;
  body.text(replay.build);
  body.fixed(replay.seed);
  body.fixed(uint32_t(replay.robots));
  body.fixed(uint8_t(replay.difficulty));
  body.fixed(uint32_t(replay.startFrame));
  // A game battle played by the autopilot gives 1 + 4 = 5. The byte goes before the clock, as it
  // tells the reader whether the clock and random state follow.
  body.fixed(uint8_t((replay.autopilot ? 1 : 0) | (replay.tutorial ? 2 : 0) | (replay.fromGame ? 4 : 0)));
  if (replay.fromGame) {
    const engine::Time::Snapshot& c = replay.clock;
    for (const double d : {c.time, c.unscaledTime, c.realTime, c.fixedAccumulator}) body.fixed(std::bit_cast<uint64_t>(d));
    body.fixed(uint64_t(c.frameCount));
    for (const float f : {c.delta, c.unscaledDelta, c.timeScale}) body.fixed(std::bit_cast<uint32_t>(f));
    body.fixed(replay.randomSeed);
    for (const uint32_t word : replay.randomState) body.fixed(word);
  }
  body.fixed(uint64_t(replay.createdUnix));
  body.fixed(uint8_t(replay.ended ? 1 : 0));
  body.fixed(uint32_t(replay.placement));
  body.fixed(uint32_t(replay.kills));
  body.fixed(uint32_t(replay.settings.size()));
  for (const auto& [key, value] : replay.settings) {
    body.text(key);
    body.text(value);
  }
  body.fixed(uint32_t(replay.frames.size()));
  const std::string input = encodeInput(replay.frames);
  body.fixed(uint32_t(input.size()));
  body.text(engine::compressBytes(input));
  body.fixed(uint32_t(replay.hashes.size()));
  for (const auto& [frame, hash] : replay.hashes) {
    body.fixed(uint32_t(frame));
    body.fixed(hash);
  }
  Writer file;
  file.bytes.append(kMagic);
  file.fixed(kReplayFormat);  // the layout and the flags written here are this format's
  file.fixed(uint32_t(body.bytes.size()));
  file.bytes.append(body.bytes);
  file.fixed(engine::crc32Of(file.bytes));
  return file.bytes;
}

// Checks from the outside in: magic, format, length, checksum, build, then the fields. A damaged
// file is thus reported as damaged before its build text is looked at.
engine::Result<Replay> decodeReplay(std::string_view bytes) {
  if (bytes.empty()) return engine::fail("the file is empty");
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) return engine::fail("not a replay file");
  if (bytes.size() < kHeadSize) return engine::fail("the file is cut short");
  Reader head(bytes.substr(kMagic.size()));
  const uint16_t format = head.fixed<uint16_t>();
  if (format < kOldestReplayFormat || format > kReplayFormat) {
    return engine::fail("replay format " + std::to_string(format) + "; this game reads formats " +
                        std::to_string(kOldestReplayFormat) + " to " + std::to_string(kReplayFormat));
  }
  const uint32_t bodySize = head.fixed<uint32_t>();
  if (bytes.size() < kHeadSize + size_t(bodySize) + 4) return engine::fail("the file is cut short");
  if (bytes.size() > kHeadSize + size_t(bodySize) + 4) return engine::fail("the file has bytes past its end");
  const std::string_view covered = bytes.substr(0, kHeadSize + bodySize);
  if (Reader(bytes.substr(covered.size())).fixed<uint32_t>() != engine::crc32Of(covered)) {
    return engine::fail("the file was altered or damaged (its checksum does not match)");
  }
  Reader in(bytes.substr(kHeadSize, bodySize));
  Replay replay;
  replay.format = format;
  replay.build = in.text();
  // If the text itself could not be read, this is passed over, the reads below give zeros, and the
  // header check after them reports the failure.
  if (in.ok() && replay.build != buildId()) {
    return engine::fail("recorded by game build " + replay.build + "; this is build " + buildId());
  }
  replay.seed = in.fixed<uint64_t>();
  replay.robots = int(in.fixed<uint32_t>());
  const uint8_t level = in.fixed<uint8_t>();
  replay.startFrame = int(in.fixed<uint32_t>());
  const uint8_t kinds = in.fixed<uint8_t>();
  replay.autopilot = (kinds & 1) != 0;
  replay.tutorial = (kinds & 2) != 0;
  replay.fromGame = (kinds & 4) != 0;
  if (replay.fromGame) {
    engine::Time::Snapshot& c = replay.clock;
    for (double* d : {&c.time, &c.unscaledTime, &c.realTime, &c.fixedAccumulator}) *d = std::bit_cast<double>(in.fixed<uint64_t>());
    c.frameCount = int64_t(in.fixed<uint64_t>());
    for (float* f : {&c.delta, &c.unscaledDelta, &c.timeScale}) *f = std::bit_cast<float>(in.fixed<uint32_t>());
    replay.randomSeed = in.fixed<uint64_t>();
    for (uint32_t& word : replay.randomState) word = in.fixed<uint32_t>();
  }
  replay.createdUnix = int64_t(in.fixed<uint64_t>());
  replay.ended = in.fixed<uint8_t>() != 0;
  replay.placement = int(in.fixed<uint32_t>());
  replay.kills = int(in.fixed<uint32_t>());
  const uint32_t settings = in.fixed<uint32_t>();
  if (!in.ok() || level > uint8_t(Difficulty::hard) || settings > kMaxListed) return engine::fail("the replay's header is invalid");
  replay.difficulty = Difficulty(level);
  for (uint32_t i = 0; i < settings && in.ok(); ++i) {
    std::string key = in.text();
    std::string value = in.text();
    replay.settings.emplace_back(std::move(key), std::move(value));
  }
  const uint32_t frames = in.fixed<uint32_t>();
  const uint32_t rawSize = in.fixed<uint32_t>();
  const std::string compressed = in.text();
  const uint32_t hashes = in.fixed<uint32_t>();
  // A frame in a run of its own takes at most 27 bytes: 1 for the run, 1 for the flags and 5 for
  // each of five floats. 40 a frame leaves room and still bounds the size passed to
  // decompressBytes, at 360000 * 40 + 16 = 14400016.
  if (!in.ok() || frames > kMaxFrames || hashes > kMaxListed || rawSize > frames * 40 + 16) {
    return engine::fail("the replay's header is invalid");
  }
  for (uint32_t i = 0; i < hashes && in.ok(); ++i) {
    const uint32_t frame = in.fixed<uint32_t>();
    replay.hashes.emplace_back(frame, in.fixed<uint64_t>());
  }
  if (!in.ok() || !in.atEnd()) return engine::fail("the replay's header is invalid");
  const engine::Result<std::string> raw = engine::decompressBytes(compressed, rawSize);
  std::optional<std::vector<PlayerInput>> input =
      raw ? decodeInput(*raw, frames, replay.autopilot, format) : std::nullopt;
  if (!input) return engine::fail("the replay's input is damaged");
  replay.frames = std::move(*input);
  return replay;
}

engine::Result<Replay> readReplayFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return engine::fail("cannot open " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return engine::fail("cannot read " + file.string());
  return decodeReplay(bytes.str());
}

// Writes to a file beside the target and renames it at the end, so a write that fails leaves an
// earlier replay of that name as it was.
engine::Result<void> writeReplayFile(const std::filesystem::path& file, const Replay& replay) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return engine::fail("cannot create " + file.parent_path().string() + ": " + ec.message());
  std::filesystem::path temporary = file;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string bytes = encodeReplay(replay);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return engine::fail("cannot write " + temporary.string());
    }
  }
  // The block above has closed the stream by now, which matters because Windows can refuse to
  // rename an open file. An existing target is replaced.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    const std::string why = "cannot rename " + temporary.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return engine::fail(why);
  }
  return {};
}

// Has to run once for each frame stepped, in order, since a frame's number is its place in
// frames_: verifyReplay gives frames[0] to frame 1. The port and the preferences wait for the
// first call, when a world is at hand.
void ReplayRecorder::afterFrame(engine::World& world, float frameSeconds) {
  if (!port_) {
    port_.emplace(world);
    for (const char* key : kReplaySettings) {
      if (world.prefs().hasKey(key)) settings_.emplace_back(key, world.prefs().getString(key));
    }
  }
  frames_.push_back(port_->read(frameSeconds));
}

Replay ReplayRecorder::finish(const MatchRecord& record) const {
  Replay replay;
  replay.build = buildId();
  replay.seed = record.seed;
  replay.robots = robots_;
  replay.difficulty = difficulty_;
  replay.autopilot = autopilot_;
  replay.createdUnix =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  replay.ended = record.ended;
  replay.placement = record.placement;
  replay.kills = record.kills;
  replay.settings = settings_;
  replay.frames = frames_;
  replay.hashes = record.stateHashes;
  // The closing hash may name the same frame as the last one in stateHashes; verifyReplay's loop
  // takes both in turn.
  replay.hashes.emplace_back(record.frames, record.finalHash);
  return replay;
}

// The name is the seed and the difficulty, so saving the same pair again in the same directory
// replaces the earlier file.
void ReplayRecorder::save(const MatchRecord& record, const std::filesystem::path& dir) const {
  const std::filesystem::path file =
      dir / (std::to_string(record.seed) + "-" + std::string(difficultyName(difficulty_)) + std::string(kReplayExtension));
  // A replay that cannot be written costs the player the replay, not the match.
  if (engine::Result<void> written = writeReplayFile(file, finish(record)); !written) {
    engine::log::warn("replay not saved: " + written.error());
  }
}

BattleSetup replaySetup(const Replay& replay) {
  BattleSetup setup = battleSetup();
  setup.computerRobots = replay.robots - 1;
  setup.difficulty = replay.difficulty;
  setup.tutorial = replay.tutorial;
  setup.replaySlot = replay.fromGame;
  return setup;
}

// verifyReplay passes this as beforeLoad, so the preferences, clock and random state are in place
// before the match is set up. Settings are stored as text, so the tutorial's is turned back into a
// whole number here, and text that is no number becomes 0.
void prepareReplayWorld(engine::World& world, const Replay& replay) {
  for (const auto& [key, value] : replay.settings) {
    if (key == kTutorialSetting) {
      world.prefs().setInt(key, std::atoi(value.c_str()));
    } else {
      world.prefs().setString(key, value);
    }
  }
  if (replay.fromGame) {
    world.time().restore(replay.clock);
    world.random().restore(replay.randomSeed, replay.randomState);
  }
}

// Keeps only the first difference found, looking in this order: a state hash, a recorded hash
// whose frame was never reached, then the number of frames. The callbacks hold references to the
// locals here, so they may run only while playMatch does.
ReplayCheck verifyReplay(const Replay& replay) {
  ReplayCheck check;
  SimulationOptions sim;
  sim.seed = replay.seed;
  sim.robots = replay.robots;
  sim.difficulty = replay.difficulty;
  sim.setup = replaySetup(replay);
  sim.autopilot = replay.autopilot;
  sim.pressStart = false;  // pressed at the recorded frame below
  sim.hashEvery = 0;
  sim.frameCap = std::max(1, int(replay.frames.size()));
  sim.beforeLoad = [&replay](engine::World& world) { prepareReplayWorld(world, replay); };
  std::optional<PlayerInputPort> port;
  sim.beforeFrame = [&](engine::World& world, int frame) {
    if (!port) port.emplace(world);
    if (frame == replay.startFrame && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
    const size_t at = size_t(frame - 1);
    if (at >= replay.frames.size()) return 0.02f;
    port->play(replay.frames[at]);
    return replay.frames[at].frameSeconds;
  };
  size_t next = 0;
  sim.afterFrame = [&](engine::World& world, int frame) {
    // A loop, because two hashes can belong to one frame. They must be listed by rising frame: one
    // whose frame had already passed would hold up those after it, and the match would be reported
    // as ended too early. A mismatch does not stop the count in hashesChecked.
    while (next < replay.hashes.size() && replay.hashes[next].first == frame) {
      const uint64_t now = stateHash(world);
      ++check.hashesChecked;
      if (now != replay.hashes[next].second && check.error.empty()) {
        check.error = "the match parts from the recording at frame " + std::to_string(frame) + " (state hash " +
                      hex(now) + ", recorded " + hex(replay.hashes[next].second) + ")";
      }
      ++next;
    }
  };
  const MatchRecord record = playMatch(sim, 0);
  check.resultLine = toJson(record);
  if (check.error.empty() && next < replay.hashes.size()) {
    check.error = "the match ended before the recorded frame " +
                  std::to_string(replay.hashes[next].first);
  }
  // The game's own battles count their frames from the world's clock at the build.
  const int64_t ran = record.frames - (replay.fromGame ? replay.clock.frameCount : 0);
  if (check.error.empty() && replay.frames.size() != size_t(ran)) {
    check.error = "the match ran " + std::to_string(ran) + " frames; the recording has " +
                  std::to_string(replay.frames.size());
  }
  check.matched = check.error.empty();
  return check;
}

// A directory that cannot be opened gives an empty list. A file that cannot be read stays in it
// with its error text, dated by its last write so that it still sorts among the others.
std::vector<ReplayEntry> listReplays(const std::filesystem::path& dir) {
  std::vector<ReplayEntry> entries;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    if (!item.is_regular_file(ec) || item.path().extension() != kReplayExtension) continue;
    engine::Result<Replay> read = readReplayFile(item.path());
    ReplayEntry entry{item.path(), {}, read ? std::string() : read.error()};
    if (read) {
      entry.replay = std::move(read).value();
      // The list keeps the header fields alone, not every match's input at once; to play an entry,
      // its file has to be read again.
      entry.replay.frames.clear();
    } else {
      const auto written = std::chrono::file_clock::to_sys(item.last_write_time(ec));
      entry.replay.createdUnix = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
    if (a.replay.createdUnix != b.replay.createdUnix) return a.replay.createdUnix > b.replay.createdUnix;
    return a.file.filename() > b.file.filename();
  });
  return entries;
}

// The list is newest first, so with 23 files and a keep of 20 the indices 20 to 22, the three
// oldest, are removed. Unreadable files count too, a negative keep acts as 0 and removes them all,
// and a file that cannot be deleted is passed over.
void pruneReplays(const std::filesystem::path& dir, int keep) {
  const std::vector<ReplayEntry> entries = listReplays(dir);
  std::error_code ec;
  for (size_t i = size_t(std::max(keep, 0)); i < entries.size(); ++i) std::filesystem::remove(entries[i].file, ec);
}

}  // namespace kestrune::content
