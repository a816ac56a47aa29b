#pragma once
// Command line of the game. Header-only so that the tests reach it without linking the app.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  bool battle = false;                          // open the window straight into a battle
};

inline constexpr int kMinRobots = 2;    // a match needs an opponent
inline constexpr int kMaxRobots = 100;  // the drop-in spreads them over the arena's navigation mesh

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line was understood
};

inline constexpr std::string_view kUsage =
    "usage: kestrune [options]\n"
    "With a display the game opens its window at the loader and menu; without one (or with\n"
    "--headless) it plays a battle headless and prints a one-line summary.\n"
    "  --help            show this text and exit\n"
    "  --headless        run without a window: a headless battle with a summary line\n"
    "  --battle          open the window straight into a battle (a quick match); leaving it goes\n"
    "                    to the menu as usual\n"
    "  --seed N          seed of the random source, a whole number >= 0 (default: a fresh one)\n"
    "  --data-dir DIR    where the preferences store lives\n"
    "                    (default: $XDG_DATA_HOME/kestrune or ~/.local/share/kestrune)\n"
    "  --frames N        frames of 0.02 s to simulate, a whole number >= 0 (default 3000)\n"
    "  --start           press the start button at frame 1 (the default for headless runs)\n"
    "  --no-start        leave the start button alone: robots wait for the countdown forever\n"
    "  --screenshot FILE with --frames N: render N frames of the battle and write the last as PNG\n"
    "  --server URL      game server to talk to, e.g. http://host:8080/ (default: a built-in\n"
    "                    server on 127.0.0.1 with its data in the data directory)\n"
    "  --simulate M      play M whole matches headless as fast as possible, the player's robot on\n"
    "                    the autopilot, and print one JSON line per match on stdout (seed,\n"
    "                    placement, winner, kills, damage, experience, seconds, frames, the final\n"
    "                    elimination table, a state hash). Match i (from 0) plays seed S + i, so\n"
    "                    '--simulate 1 --seed S+i' replays it alone. Preferences stay in memory\n"
    "                    (the player is \"Player\"), so the same arguments print the same bytes.\n"
    "                    With --frames N a match is given up after N frames (default 90000, i.e.\n"
    "                    30 minutes) and reported with \"capped\": true. A progress bar goes to\n"
    "                    stderr when it is a terminal (the diagnostic log is quiet then).\n"
    "  --robots N        with --simulate: robots per match including the player's, 2 to 100\n"
    "                    (default: the scene's 30)\n"
    "  --hash-every N    with --simulate: print the state hash every N frames on stderr\n";

namespace detail {
template <class T>
std::optional<T> parseWhole(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}
}  // namespace detail

// args without the program name.
inline ParsedOptions parseOptions(const std::vector<std::string_view>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--battle") {
      o.battle = true;
    } else if (arg == "--start") {
      o.start = true;
    } else if (arg == "--no-start") {
      o.start = false;
    } else if (arg == "--seed") {
      const auto text = value();
      const auto seed = text ? detail::parseWhole<uint64_t>(*text) : std::nullopt;
      if (!seed) return {o, "--seed needs a whole number >= 0" + (text ? ", not '" + std::string(*text) + "'" : std::string())};
      o.seed = *seed;
    } else if (arg == "--frames") {
      const auto text = value();
      const auto frames = text ? detail::parseWhole<int>(*text) : std::nullopt;
      if (!frames || *frames < 0) {
        return {o, "--frames needs a whole number >= 0" + (text ? ", not '" + std::string(*text) + "'" : std::string())};
      }
      o.frames = *frames;
      o.framesGiven = true;
    } else if (arg == "--screenshot") {
      const auto text = value();
      if (!text || text->empty()) return {o, "--screenshot needs a file name"};
      o.screenshot = std::string(*text);
    } else if (arg == "--server") {
      const auto text = value();
      if (!text || !(text->starts_with("http://") || text->starts_with("https://"))) {
        return {o, "--server needs a URL starting with http:// or https://"};
      }
      o.server = std::string(*text);
      if (!o.server.ends_with("/")) o.server += "/";  // endpoint names are appended directly
    } else if (arg == "--simulate" || arg == "--robots" || arg == "--hash-every") {
      const auto text = value();
      const auto number = text ? detail::parseWhole<int>(*text) : std::nullopt;
      const int low = arg == "--robots" ? kMinRobots : 1;
      const int high = arg == "--robots" ? kMaxRobots : std::numeric_limits<int>::max();
      if (!number || *number < low || *number > high) {
        const std::string range = arg == "--robots" ? "from " + std::to_string(kMinRobots) + " to " + std::to_string(kMaxRobots)
                                                    : std::string(">= 1");
        return {o, std::string(arg) + " needs a whole number " + range +
                       (text ? ", not '" + std::string(*text) + "'" : std::string())};
      }
      if (arg == "--simulate") o.simulate = *number;
      if (arg == "--robots") o.robots = *number;
      if (arg == "--hash-every") o.hashEvery = *number;
    } else if (arg == "--data-dir") {
      const auto text = value();
      if (!text || text->empty()) return {o, "--data-dir needs a directory"};
      o.dataDir = std::filesystem::path(std::string(*text));
    } else {
      return {o, "unknown option '" + std::string(arg) + "'"};
    }
  }
  if (!o.screenshot.empty() && (!o.framesGiven || o.frames < 1)) return {o, "--screenshot needs --frames N with N >= 1"};
  if (o.simulate == 0) {
    if (o.robots) return {o, "--robots needs --simulate M"};
    if (o.hashEvery > 0) return {o, "--hash-every needs --simulate M"};
  } else {
    if (!o.screenshot.empty()) return {o, "--simulate plays headless: no --screenshot"};
    if (o.battle) return {o, "--simulate plays headless: no --battle"};
    if (o.framesGiven && o.frames < 1) return {o, "--frames with --simulate is the frame cap, a whole number >= 1"};
  }
  return parsed;
}

// $XDG_DATA_HOME/kestrune, else $HOME/.local/share/kestrune; empty when neither is set.
inline std::filesystem::path defaultDataDir(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome) return std::filesystem::path(xdgDataHome) / "kestrune";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "kestrune";
  return {};
}

inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";

}  // namespace kestrune::app
