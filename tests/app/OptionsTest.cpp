/*
 * Checks how command-line words become an Options value, where the data and cache directories
 * default to, and what a headless battle reports. The option tests go through parse(), whose
 * result holds either the options or an error text, and the table of refused command lines looks
 * for a telling part of that text. The battle tests bypass the parser: they fill in
 * BattleRunOptions, call runBattle and compare the summary it returns. One of them writes a
 * preferences file into a temporary directory and has to close it before the run reads it.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "content/BattleRun.h"
#include "content/BattleScene.h"
#include "engine/prefs/Prefs.h"

namespace kestrune::app {
namespace {

engine::Result<Options> parse(std::vector<std::string_view> args) { return parseOptions(args); }

TEST(Options, DefaultsWithoutArguments) {
  const engine::Result<Options> parsed = parse({});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_FALSE(parsed->help);
  EXPECT_FALSE(parsed->headless);
  EXPECT_FALSE(parsed->seed);
  EXPECT_FALSE(parsed->dataDir);
  // The battle test below simulates 60 frames in 1.2 s, which is 0.02 s a frame; at that rate the
  // default of 3000 frames is one minute of play.
  EXPECT_EQ(parsed->frames, 3000);
  EXPECT_TRUE(parsed->start) << "headless runs press the start button unless told not to";
}

TEST(Options, NoStartLeavesTheButtonAloneAndTheLastWordCounts) {
  EXPECT_FALSE(parse({"--no-start"})->start);
  EXPECT_TRUE(parse({"--no-start", "--start"})->start);
  EXPECT_FALSE(parse({"--start", "--no-start"})->start);
}

TEST(Options, EveryFlagIsRead) {
  // The seed is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed type
  // would fail here. The space in the path must survive because each argument arrives whole, and 0
  // frames is a valid count. Asking for help does not keep the other options from being read.
  const engine::Result<Options> parsed =
      parse({"--headless", "--seed", "18446744073709551615", "--data-dir", "/tmp/k d", "--frames", "0", "--start", "--help"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_TRUE(parsed->help);
  EXPECT_TRUE(parsed->headless);
  EXPECT_EQ(parsed->seed, 18446744073709551615ull);
  EXPECT_EQ(parsed->dataDir, std::filesystem::path("/tmp/k d"));
  EXPECT_EQ(parsed->frames, 0);
  EXPECT_TRUE(parsed->start);
  EXPECT_FALSE(parsed->battle);
  const engine::Result<Options> battle = parse({"--battle", "--seed", "7"});
  ASSERT_TRUE(battle) << battle.error();
  EXPECT_TRUE(battle->battle);
  EXPECT_EQ(battle->seed, 7u);
}

struct BadCase {
  std::vector<std::string_view> args;
  // Only a part of the message, so a row can pin down the option and the refused value without
  // repeating the whole text.
  std::string errorPart;
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, AreRefusedWithAClearMessage) {
  const engine::Result<Options> parsed = parse(GetParam().args);
  EXPECT_NE(parsed.error().find(GetParam().errorPart), std::string::npos) << parsed.error();
}

// The rows cover unknown words, missing values, values out of range and options that do not go
// together. 99999999999999999999 is above the unsigned 64-bit maximum of 18446744073709551615, and
// 4000000000 above the signed 32-bit maximum of 2147483647; both must be refused, not wrapped.
// Some limits depend on the company an option keeps: --frames 0 is accepted for a headless run but
// refused with --simulate, where it is the frame cap.
INSTANTIATE_TEST_SUITE_P(
    App, BadOptions,
    ::testing::Values(BadCase{{"--fly"}, "unknown option '--fly'"},
                      BadCase{{"--fly=3"}, "unknown option '--fly=3'"},
                      BadCase{{"--seed=-1"}, "--seed: needs a whole number >= 0, not '-1'"},
                      BadCase{{"--simulate=5", "--robots=101"}, "--robots: needs a whole number from 2 to 100, not '101'"},
                      BadCase{{"seed"}, "unknown option 'seed'"},
                      BadCase{{"--seed"}, "--seed: needs a value"},
                      BadCase{{"--seed", "-1"}, "not '-1'"},
                      BadCase{{"--seed", "12x"}, "not '12x'"},
                      BadCase{{"--seed", "99999999999999999999"}, "--seed: needs a whole number"},
                      BadCase{{"--frames", "-5"}, "--frames: needs a whole number >= 0, not '-5'"},
                      BadCase{{"--frames", "3e3"}, "not '3e3'"},
                      BadCase{{"--frames", "4000000000"}, "--frames: needs a whole number"},
                      BadCase{{"--frames", ""}, "--frames: needs a whole number >= 0, not ''"},
                      BadCase{{"--frames"}, "--frames: needs a value"},
                      BadCase{{"--data-dir"}, "--data-dir: needs a value"},
                      BadCase{{"--data-dir", ""}, "--data-dir: needs a directory"},
                      BadCase{{"--screenshot"}, "--screenshot: needs a value"},
                      BadCase{{"--screenshot", "a.png"}, "--screenshot needs --frames N with N >= 1"},
                      BadCase{{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames N"},
                      BadCase{{"--server"}, "--server: needs a value"},
                      BadCase{{"--server", "ftp://host/"}, "--server: needs a URL starting with http://"},
                      BadCase{{"--server", "host:8080"}, "--server: needs a URL"},
                      BadCase{{"--simulate"}, "--simulate: needs a value"},
                      BadCase{{"--simulate", "0"}, "--simulate: needs a whole number >= 1, not '0'"},
                      BadCase{{"--simulate", "-3"}, "not '-3'"},
                      BadCase{{"--simulate", "2x"}, "not '2x'"},
                      BadCase{{"--simulate", "5", "--robots", "1"}, "--robots: needs a whole number from 2 to 100, not '1'"},
                      BadCase{{"--simulate", "5", "--robots", "101"}, "not '101'"},
                      BadCase{{"--simulate", "5", "--robots"}, "--robots: needs a value"},
                      BadCase{{"--robots", "10"}, "--robots needs --simulate M"},
                      BadCase{{"--hash-every", "10"}, "--hash-every needs --simulate M"},
                      BadCase{{"--simulate", "1", "--hash-every", "0"}, "--hash-every: needs a whole number >= 1"},
                      BadCase{{"--jobs", "4"}, "--jobs needs --simulate M"},
                      BadCase{{"--simulate", "1", "--jobs", "0"}, "--jobs: needs a whole number >= 1, not '0'"},
                      BadCase{{"--simulate", "1", "--jobs"}, "--jobs: needs a value"},
                      BadCase{{"--simulate", "1", "--frames", "0"}, "--frames with --simulate is the frame cap"},
                      BadCase{{"--simulate", "1", "--screenshot", "a.png", "--frames", "5"}, "no --screenshot"},
                      BadCase{{"--simulate", "1", "--battle"}, "--simulate plays headless: no --battle"},
                      BadCase{{"--simulate", "1", "--difficulty", "insane"}, "--difficulty: needs easy, normal or hard, not 'insane'"},
                      BadCase{{"--difficulty", "hard"}, "--difficulty needs --simulate M or --headless"},
                      BadCase{{"--record", "dir", "--replay", "a.kreplay"}, "--record records a match"},
                      BadCase{{"--simulate", "1", "--record"}, "--record: needs a value"},
                      BadCase{{"--replay"}, "--replay: needs a value"},
                      BadCase{{"--replay", ""}, "--replay: needs a file"},
                      BadCase{{"--replay", "a.kreplay", "--simulate", "1"}, "--replay plays the recorded match"},
                      BadCase{{"--killcam"}, "--killcam needs --replay FILE in the window"},
                      BadCase{{"--replay", "a.kreplay", "--killcam", "--headless"}, "--killcam needs --replay FILE in the window"}));

TEST(Options, DifficultyRecordAndReplay) {
  const engine::Result<Options> parsed = parse({"--simulate", "3", "--difficulty", "easy", "--record", "out"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->difficulty, "easy");
  EXPECT_EQ(parsed->record, "out");
  EXPECT_EQ(parse({"--headless", "--difficulty", "hard"})->difficulty, "hard");
  // The empty list at the end is the plain start without options. Each kind is copied first
  // because the recording option is appended to it.
  for (const std::vector<std::string_view>& kind :
       {std::vector<std::string_view>{"--headless"}, {"--battle"}, {"--battle", "--frames", "600"}, {}}) {
    std::vector<std::string_view> args = kind;
    args.insert(args.end(), {"--record", "dir"});
    const engine::Result<Options> recorded = parse(args);
    ASSERT_TRUE(recorded) << "every kind of match records: " << recorded.error();
    EXPECT_EQ(recorded->record, "dir");
  }
  const engine::Result<Options> replay = parse({"--replay", "m.kreplay", "--headless"});
  ASSERT_TRUE(replay) << replay.error();
  EXPECT_EQ(replay->replay, "m.kreplay");
  EXPECT_TRUE(parse({"--replay", "m.kreplay", "--killcam"})->killcam);
  EXPECT_EQ(parse({"--simulate", "1"})->difficulty, "") << "the default level";
}

TEST(Options, SimulateWithRobotsHashesAndAFrameCap) {
  const engine::Result<Options> parsed =
      parse({"--simulate", "50", "--seed", "7", "--robots", "100", "--hash-every", "250", "--frames", "1000", "--jobs", "3"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->simulate, 50);
  EXPECT_EQ(parsed->seed, 7u);
  EXPECT_EQ(parsed->robots, 100);
  EXPECT_EQ(parsed->hashEvery, 250);
  EXPECT_EQ(parsed->frames, 1000);
  EXPECT_EQ(parsed->jobs, 3);
  // An explicit --jobs 0 is refused, so 0 can only mean that the option was not given. The same
  // holds for simulate further down, where 0 stands for no simulation asked for.
  EXPECT_EQ(parse({"--simulate", "1"})->jobs, 0) << "one per core";
  EXPECT_EQ(parse({"--simulate", "1", "--robots", "2"})->robots, 2);
  EXPECT_FALSE(parse({"--simulate", "1"})->robots) << "the scene's own count";
  EXPECT_EQ(parse({})->simulate, 0);
}

TEST(Options, ScreenshotAndServer) {
  const engine::Result<Options> parsed = parse({"--screenshot", "battle.png", "--frames", "60", "--server", "https://games.example/k"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->screenshot, "battle.png");
  // frames has a default, so its value alone cannot tell whether the user chose it. This flag can,
  // and --screenshot without --frames is refused even though the default of 3000 is at least 1.
  EXPECT_TRUE(parsed->framesGiven);
  // The argument has no slash at its end and the parser adds one; without it, an appended name
  // would run into the last part of the path.
  EXPECT_EQ(parsed->server, "https://games.example/k/") << "endpoint names are appended to the base URL";
  EXPECT_FALSE(parse({})->framesGiven);
}

TEST(Options, ValuesFollowTheOptionOrAnEqualsSign) {
  // Both spellings must give the same options. The directory contains an equals sign itself, so
  // splitting at the last one would cut the path in two.
  const std::vector<std::vector<std::string_view>> forms = {
      {"--seed", "7", "--frames", "12", "--data-dir", "/tmp/a=b", "--server", "http://h/"},
      {"--seed=7", "--frames=12", "--data-dir=/tmp/a=b", "--server=http://h/"},
  };
  for (const auto& args : forms) {
    const engine::Result<Options> parsed = parse(args);
    ASSERT_TRUE(parsed) << parsed.error() << args[0];
    EXPECT_EQ(parsed->seed, 7u);
    EXPECT_EQ(parsed->frames, 12);
    EXPECT_EQ(parsed->dataDir, std::filesystem::path("/tmp/a=b")) << "only the first '=' splits";
    EXPECT_EQ(parsed->server, "http://h/");
  }
  EXPECT_EQ(parse({"--seed", "1", "--seed", "2"})->seed, 2u) << "the last one given counts";
}

TEST(Options, HelpListsEveryOption) {
  const std::string help = usage();
  // A plain substring search is enough even for --start: --no-start has only one dash before its
  // last word and cannot match in its place.
  for (const char* option : {"--help", "--headless", "--seed", "--data-dir", "--frames", "--start", "--no-start",
                             "--screenshot", "--server", "--simulate", "--robots", "--hash-every"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// The first argument is the base directory and wins when it has text; null and empty both count as
// unset. Then the home directory is used with .local/share for data or .cache for the cache, as in
// the XDG convention. With neither, the result is an empty path and not one relative to the
// working directory.
TEST(Options, DefaultDataDirectory) {
  EXPECT_EQ(defaultDataDir("/x/data", "/home/u"), std::filesystem::path("/x/data/kestrune"));
  EXPECT_EQ(defaultDataDir("", "/home/u"), std::filesystem::path("/home/u/.local/share/kestrune"));
  EXPECT_EQ(defaultDataDir(nullptr, "/home/u"), std::filesystem::path("/home/u/.local/share/kestrune"));
  EXPECT_TRUE(defaultDataDir(nullptr, nullptr).empty());
  EXPECT_EQ(defaultCacheDir("/x/cache", "/home/u"), std::filesystem::path("/x/cache/kestrune"));
  EXPECT_EQ(defaultCacheDir("", "/home/u"), std::filesystem::path("/home/u/.cache/kestrune"));
  EXPECT_TRUE(defaultCacheDir(nullptr, "").empty());
}

TEST(HeadlessBattle, SeededRunRepeatsAndCountsFramesAndTime) {
  content::BattleRunOptions run;
  run.seed = 42;
  run.frames = 60;
  const content::BattleSummary first = content::runBattle(run);
  const content::BattleSummary second = content::runBattle(run);
  // The formatted texts are compared, so one check covers all that the summary prints, but a
  // difference smaller than the printed digits would not show.
  EXPECT_EQ(content::formatSummary(first), content::formatSummary(second));
  // The extra one is the player's robot, which the setup does not count among the computer robots.
  EXPECT_EQ(first.robotsInPlay, content::battleSetup().computerRobots + 1);
  EXPECT_EQ(first.frames, 60);
  EXPECT_NEAR(first.simulatedSeconds, 1.2, 1e-6);
  // rfind with start position 0 can match only at the very beginning, so this asks whether the
  // text starts with "#1 ".
  EXPECT_EQ(first.topOfBoard.rfind("#1 ", 0), 0u) << first.topOfBoard;
  EXPECT_NE(content::formatSummary(first).find("frames=60 seconds=1.2 seed=42"), std::string::npos)
      << content::formatSummary(first);
}

TEST(HeadlessBattle, PlayerNameComesFromThePreferencesInTheDataDirectory) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "kestrune-options-test";
  // Clears what an aborted earlier run may have left, so the name read later can only come from
  // this test.
  std::filesystem::remove_all(dir);
  const std::filesystem::path file = dir / kPrefsFileName;
  auto prefs = engine::Prefs::open(file);
  ASSERT_TRUE(prefs) << prefs.error();
  (*prefs)->setString("playerName", "Zed");
  prefs = engine::Prefs::inMemory();  // closed before the run opens the file

  content::BattleRunOptions run;
  run.seed = 3;
  // Some frames are needed for the name to appear: a run of 0 frames has no robots in play yet and
  // reports an empty player name, as the last test shows.
  run.frames = 60;
  run.prefsFile = file;
  EXPECT_EQ(content::runBattle(run).playerRobotName, "Zed");
  // An empty path makes the run use a store in memory. The file with the other name still exists
  // at this point, so the result also shows that it is not picked up by itself.
  run.prefsFile.clear();
  EXPECT_EQ(content::runBattle(run).playerRobotName, "Player") << "an in-memory store has no name";
  std::filesystem::remove_all(dir);
}

TEST(HeadlessBattle, NoFramesStillSumsUp) {
  content::BattleRunOptions run;
  // With no frame played there is no board and no player robot to ask for a name. The summary
  // still has to be built, with empty texts and zero counts.
  run.frames = 0;
  const content::BattleSummary summary = content::runBattle(run);
  EXPECT_EQ(summary.frames, 0);
  EXPECT_EQ(summary.topOfBoard, "");
  EXPECT_EQ(summary.robotsInPlay, 0) << "robots drop in before the first frame";
  EXPECT_EQ(summary.playerRobotName, "");
}

}  // namespace
}  // namespace kestrune::app
