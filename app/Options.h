#pragma once
// Command line of the game. Header-only so that the tests reach it without linking the app.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace kestrune::app {

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<uint64_t> seed;                 // none: a fresh seed each run
  std::optional<std::filesystem::path> dataDir; // none: the default data directory
  int frames = 3000;                            // frames of 0.02 s
  bool framesGiven = false;                     // --frames was on the command line
  bool start = true;                            // press the start button at frame 1 (headless default)
  std::string screenshot;                       // PNG of the last of --frames frames
  std::string server;                           // base URL of a game server; empty: the built-in one
  int simulate = 0;                             // whole matches to play headless; 0: none
  std::optional<int> robots;                    // driven robots per simulated match; none: the scene's
  int hashEvery = 0;                            // frames between state hashes printed on stderr; 0: none
  int jobs = 0;                                 // matches played at once with --simulate; 0: one per core
  std::string difficulty;                       // "easy", "normal" or "hard"; empty: the default
  std::filesystem::path record;                 // a replay of each match goes here; empty: the game's own
  std::filesystem::path replay;                 // a replay file to play (window) or verify (--headless)
  bool killcam = false;                         // with --replay: the last seconds before the player fell
  bool battle = false;                          // open the window straight into a battle
};

inline constexpr int kMinRobots = 2;    // a match needs an opponent
inline constexpr int kMaxRobots = 100;  // the drop-in spreads them over the arena's navigation mesh

// Values that Options keeps as "given or not" and the table reads as plain values first.
struct OptionalValues {
  uint64_t seed = 0;
  std::string dataDir;
  int robots = 0;
  std::string record;
  std::string replay;
};

// The option table of the game: one line per option, with what it binds and what it accepts.
inline void defineOptions(CLI::App& app, Options& o, OptionalValues& given) {
  prepare(app);
  app.description(
      "With a display the game opens its window at the loader and menu; without one (or with\n"
      "--headless) it plays a battle headless and prints a one-line summary.");
  app.add_flag("-h,--help", o.help, "show this text and exit");
  app.add_flag("--headless", o.headless, "run without a window: a headless battle with a summary line");
  app.add_option("--seed", given.seed, "seed of the random source (default: a fresh one)")
      ->type_name("N")->check(wholeNumber<uint64_t>(0));
  app.add_option("--data-dir", given.dataDir,
                 "where the preferences store lives\n(default: $XDG_DATA_HOME/kestrune or ~/.local/share/kestrune)")
      ->type_name("DIR")->check(notEmpty("a directory"));
  app.add_option("--frames", o.frames, "frames of 0.02 s to simulate (default 3000)")
      ->type_name("N")->check(wholeNumber(0));
  app.add_flag("--start,!--no-start", o.start,
               "press the start button at frame 1 (the default for headless runs), or leave it\n"
               "alone: robots wait for the countdown forever");
  app.add_flag("--battle", o.battle,
               "open the window straight into a battle (a quick match); leaving it goes to the menu\n"
               "as usual");
  app.add_option("--screenshot", o.screenshot, "with --frames N: render N frames of the battle and write the last as PNG")
      ->type_name("FILE")->check(notEmpty("a file name"));
  app.add_option("--server", o.server,
                 "game server to talk to, e.g. http://host:8080/ (default: a built-in server on 127.0.0.1\n"
                 "with its data in the data directory)")
      ->type_name("URL")
      ->check(CLI::Validator(
          [](std::string& url) {
            return url.starts_with("http://") || url.starts_with("https://")
                       ? std::string()
                       : "needs a URL starting with http:// or https://, not '" + url + "'";
          },
          ""));
  app.add_option("--simulate", o.simulate,
                 "play M whole matches headless as fast as possible, the player's robot on the autopilot,\n"
                 "and print one JSON line per match on stdout (seed, placement, winner, kills, damage,\n"
                 "experience, seconds, frames, the final elimination table, a state hash). Match i (from 0)\n"
                 "plays seed S + i, so '--simulate 1 --seed S+i' replays it alone. Preferences stay in\n"
                 "memory (the player is \"Player\"), so the same arguments print the same bytes. With\n"
                 "--frames N a match is given up after N frames (default 90000, i.e. 30 minutes) and\n"
                 "reported with \"capped\": true. A progress bar goes to stderr when it is a terminal\n"
                 "(the diagnostic log is quiet then).")
      ->type_name("M")->check(wholeNumber(1));
  app.add_option("--robots", given.robots, "with --simulate: robots per match including the player's, 2 to 100\n(default: the scene's 30)")
      ->type_name("N")->check(wholeNumber(kMinRobots, kMaxRobots));
  app.add_option("--hash-every", o.hashEvery,
                 "with --simulate: print the state hash every N frames on stderr (each line names its\n"
                 "match's seed; with several jobs the matches' lines mix)")
      ->type_name("N")->check(wholeNumber(1));
  app.add_option("--jobs", o.jobs,
                 "with --simulate: play J matches at once, each in a worker process of its own\n"
                 "(default: one per core); the output is the same whatever J is")
      ->type_name("J")->check(wholeNumber(1));
  app.add_option("--difficulty", o.difficulty,
                 "with --simulate or --headless: how well the computer robots play, easy, normal or\n"
                 "hard (default: normal for --simulate, the menu's choice otherwise)")
      ->type_name("L")
      ->check(CLI::Validator(
          [](std::string& level) {
            return level == "easy" || level == "normal" || level == "hard"
                       ? std::string()
                       : "needs easy, normal or hard, not '" + level + "'";
          },
          ""));
  app.add_option("--record", given.record,
                 "write a replay file of each match into DIR (created when missing): every match of\n"
                 "--simulate, the headless battle, and in the window every battle (instead of the data\n"
                 "directory's replays, which keep the newest 20); a directory given here keeps them all")
      ->type_name("DIR")->check(notEmpty("a directory"));
  app.add_option("--replay", given.replay,
                 "play a replay file in the window (Space pauses, Up/Down set the speed 0.5x/1x/2x/4x,\n"
                 "Left/Right seek 10 s, Tab switches the follow and free (WASD) camera, Escape closes);\n"
                 "with --headless: play it headless, print its result line and whether every stored\n"
                 "state hash matched (exit status 1 when one did not)")
      ->type_name("FILE")->check(notEmpty("a file"));
  app.add_flag("--killcam", o.killcam,
               "with --replay: play the last 8 seconds before the player's robot fell, the camera\n"
               "following the robot that destroyed it");
}

// The generated --help text.
inline std::string usage() {
  CLI::App app{"", "kestrune"};
  Options o;
  OptionalValues given;
  defineOptions(app, o, given);
  return app.help();
}

// args without the program name.
inline engine::Result<Options> parseOptions(const std::vector<std::string_view>& args) {
  Options o;
  CLI::App app{"", "kestrune"};
  OptionalValues given;
  defineOptions(app, o, given);
  if (engine::Result<void> parsed = parse(app, args); !parsed) return engine::fail(parsed.error());
  if (app.count("--seed") > 0) o.seed = given.seed;
  if (app.count("--data-dir") > 0) o.dataDir = std::filesystem::path(given.dataDir);
  if (app.count("--robots") > 0) o.robots = given.robots;
  if (app.count("--record") > 0) o.record = std::filesystem::path(given.record);
  if (app.count("--replay") > 0) o.replay = std::filesystem::path(given.replay);
  o.framesGiven = app.count("--frames") > 0;
  if (!o.server.empty() && !o.server.ends_with("/")) o.server += "/";  // endpoint names are appended directly

  if (!o.screenshot.empty() && (!o.framesGiven || o.frames < 1)) return engine::fail("--screenshot needs --frames N with N >= 1");
  if (!o.difficulty.empty() && o.simulate == 0 && !o.headless) return engine::fail("--difficulty needs --simulate M or --headless");
  if (!o.record.empty() && !o.replay.empty()) return engine::fail("--record records a match: not with --replay, which plays one");
  if (!o.replay.empty() && (o.simulate > 0 || o.framesGiven || !o.screenshot.empty())) {
    return engine::fail("--replay plays the recorded match: no --simulate, --frames or --screenshot");
  }
  if (o.killcam && (o.replay.empty() || o.headless)) return engine::fail("--killcam needs --replay FILE in the window");
  if (o.simulate == 0) {
    if (o.robots) return engine::fail("--robots needs --simulate M");
    if (o.hashEvery > 0) return engine::fail("--hash-every needs --simulate M");
    if (o.jobs > 0) return engine::fail("--jobs needs --simulate M");
  } else {
    if (!o.screenshot.empty()) return engine::fail("--simulate plays headless: no --screenshot");
    if (o.battle) return engine::fail("--simulate plays headless: no --battle");
    if (o.framesGiven && o.frames < 1) return engine::fail("--frames with --simulate is the frame cap, a whole number >= 1");
  }
  return o;
}

namespace detail {
// <xdg>/kestrune, else <home>/<underHome>/kestrune; empty when neither is set.
inline std::filesystem::path userDir(const char* xdg, const char* home, const char* underHome) {
  if (xdg && *xdg) return std::filesystem::path(xdg) / "kestrune";
  if (home && *home) return std::filesystem::path(home) / underHome / "kestrune";
  return {};
}
}  // namespace detail

// $XDG_DATA_HOME/kestrune, else $HOME/.local/share/kestrune; empty when neither is set.
inline std::filesystem::path defaultDataDir(const char* xdgDataHome, const char* home) {
  return detail::userDir(xdgDataHome, home, ".local/share");
}

// $XDG_CACHE_HOME/kestrune, else $HOME/.cache/kestrune; empty when neither is set.
inline std::filesystem::path defaultCacheDir(const char* xdgCacheHome, const char* home) {
  return detail::userDir(xdgCacheHome, home, ".cache");
}

inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";

}  // namespace kestrune::app
