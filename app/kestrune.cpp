// The game. With a display it opens its window at the loader scene and plays the whole game
// (menu, battles and back), with a game server built in unless --server names one; --frames or
// --screenshot play one battle in the window; without a display, or with --headless, it plays a
// battle headless and prints a summary line; --simulate M plays M whole matches headless and
// prints one JSON line per match.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/Options.h"
#include "battle/botTuning.h"
#include "content/BattleRun.h"
#include "content/Replay.h"
#include "content/ReplayWindow.h"
#include "content/Simulation.h"
#include "content/SimulationWorkers.h"
#include "content/StateHash.h"
#include "content/WindowRun.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"
#include "online/BuiltInServer.h"

namespace {

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// A bar redrawn in place on a terminal: [#######.............] 7/20 matches
void drawProgress(int done, int total) {
  constexpr int kWidth = 40;
  const int filled = total > 0 ? int(int64_t(done) * kWidth / total) : kWidth;
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '.');
  std::fprintf(stderr, "\r[%s] %d/%d matches", bar.c_str(), done, total);
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

int simulate(const kestrune::app::Options& options, uint64_t seed) {
  kestrune::content::SimulationOptions sim;
  sim.seed = seed;
  sim.matches = options.simulate;
  if (options.robots) sim.robots = *options.robots;
  if (options.framesGiven) sim.frameCap = options.frames;
  if (options.hashEvery > 0) sim.hashEvery = options.hashEvery;
  sim.recordDir = options.record;
  if (!options.difficulty.empty()) sim.difficulty = kestrune::parseDifficulty(options.difficulty).value_or(kestrune::Difficulty::normal);
  const bool bar = isatty(STDERR_FILENO) == 1 && options.hashEvery == 0;
  // Diagnostic lines (one per match, e.g. the unsent match report) would break the bar's line.
  if (bar) engine::log::toStderr(false);
  if (options.hashEvery > 0) {
    // Lines of their own on stderr; the bar stays off so that they are not drawn over.
    sim.afterFrame = [every = options.hashEvery](engine::World& world, int frame) {
      if (frame % every != 0) return;
      std::fprintf(stderr, "seed %llu frame %d hash %016llx\n", static_cast<unsigned long long>(world.random().seed()),
                   frame, static_cast<unsigned long long>(kestrune::content::stateHash(world)));
    };
  }
  const int jobs = options.jobs > 0 ? options.jobs : kestrune::content::availableCores();
  const kestrune::content::WorkerRun run =
      kestrune::content::runSimulationOnWorkers(sim, jobs, std::cout, bar ? drawProgress : nullptr);
  if (bar && run.finished < sim.matches) std::fputc('\n', stderr);  // the bar's line stays unfinished
  if (!run.error.empty()) {
    std::cerr << "kestrune: " << run.error << "; " << run.finished << " of " << sim.matches << " matches finished\n";
    return 1;
  }
  if (run.interrupted) {
    std::cerr << "kestrune: interrupted; " << run.finished << " of " << sim.matches << " matches finished\n";
    return 130;
  }
  return std::cout.good() ? 0 : 1;
}

// Plays a replay headless and says whether it gave the recorded match.
int verify(const std::filesystem::path& file) {
  const engine::Result<kestrune::content::Replay> read = kestrune::content::readReplayFile(file);
  if (!read) {
    std::cerr << "kestrune: " << file.string() << ": " << read.error() << "\n";
    return 1;
  }
  const kestrune::content::ReplayCheck check = kestrune::content::verifyReplay(*read);
  std::cout << check.resultLine << "\n";
  if (!check.matched) {
    std::cerr << "kestrune: " << file.string() << ": " << check.error << "\n";
    return 1;
  }
  std::cout << "replay verified: all " << check.hashesChecked << " state hashes matched\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const engine::Result<kestrune::app::Options> parsed = kestrune::app::parseOptions(args);
  if (!parsed) {
    std::cerr << "kestrune: " << parsed.error() << "\n" << "try 'kestrune --help'\n";
    return 2;
  }
  const kestrune::app::Options& options = *parsed;
  if (options.help) {
    std::cout << kestrune::app::usage();
    return 0;
  }

  // A layout's navigation bake is kept on disk, so only the first start ever on it pays the bake.
  if (const auto cache = kestrune::app::defaultCacheDir(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")); !cache.empty()) {
    engine::nav::NavMesh::setBakeDirectory(cache / "navmesh");
  }
  const uint64_t seed = options.seed ? *options.seed : std::random_device{}();
  if (options.simulate > 0) return simulate(options, seed);
  if (!options.replay.empty()) {
    if (options.headless || !displayAvailable()) return verify(options.replay);
    const engine::Result<kestrune::content::Replay> read = kestrune::content::readReplayFile(options.replay);
    if (!read) {
      std::cerr << "kestrune: " << options.replay.string() << ": " << read.error() << "\n";
      return 1;
    }
    kestrune::content::ReplayWindowOptions play;
    if (options.killcam) {
      const kestrune::content::PlayerFall fall = kestrune::content::findPlayerFall(*read);
      if (fall.frame == 0) {
        std::cerr << "kestrune: " << options.replay.string() << ": the player's robot did not fall in this match\n";
        return 1;
      }
      play = kestrune::content::killcamOf(*read, fall);
    }
    return kestrune::content::runReplayWindow(*read, play, std::cout, std::cerr);
  }
  const std::filesystem::path dataDir =
      options.dataDir ? *options.dataDir : kestrune::app::defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::filesystem::path prefsFile;
  if (dataDir.empty()) {
    std::cerr << "kestrune: neither XDG_DATA_HOME nor HOME is set; preferences stay in memory\n";
  } else {
    prefsFile = dataDir / kestrune::app::kPrefsFileName;
  }

  bool headless = options.headless;
  if (!headless && !displayAvailable()) {
    std::cerr << "kestrune: no display, running headless\n";
    headless = true;
  }
  if (headless && options.screenshot.empty()) {
    kestrune::content::BattleRunOptions run;
    run.seed = seed;
    run.frames = options.frames;
    run.pressStart = options.start;
    run.prefsFile = prefsFile;
    run.recordDir = options.record;
    if (!options.difficulty.empty()) {
      kestrune::content::BattleSetup setup = kestrune::content::battleSetup();
      setup.difficulty = kestrune::parseDifficulty(options.difficulty);
      run.setup = setup;
    }
    std::cout << kestrune::content::formatSummary(kestrune::content::runBattle(run)) << "\n";
    return 0;
  }

  kestrune::content::WindowRunOptions window;
  window.seed = seed;
  window.frames = options.framesGiven ? options.frames : 0;
  window.screenshot = options.screenshot;
  window.headless = headless;
  window.pressStart = options.start;
  window.prefsFile = prefsFile;
  window.wholeGame = !options.framesGiven && options.screenshot.empty();
  window.keepWindowSize = window.wholeGame;
  window.quickBattle = options.battle;
  // A counted run steps 0.02 s frames, so a seed always gives the same battle and the same picture.
  if (options.framesGiven) window.fixedFrameSeconds = 0.02f;

  std::unique_ptr<kestrune::BuiltInServer> builtIn;  // lives as long as the game
  if (!options.record.empty()) {
    window.scenes.replayDir = options.record;
    window.scenes.pruneReplays = false;
  } else if (window.wholeGame && !dataDir.empty()) {
    window.scenes.replayDir = dataDir / "replays";
  }
  if (window.wholeGame) {
    if (!options.server.empty()) {
      window.scenes.serverUrl = options.server;
    } else if (dataDir.empty()) {
      std::cerr << "kestrune: no data directory for the built-in game server; playing offline\n";
    } else {
      engine::Result<std::unique_ptr<kestrune::BuiltInServer>> started = kestrune::BuiltInServer::start(dataDir / "server");
      if (started) {
        builtIn = std::move(started).value();
        window.scenes.serverUrl = builtIn->url();
      } else {
        // Said once; the connectivity watch shows its indicators from then on.
        std::cerr << "kestrune: the built-in game server did not start (" << started.error() << "); playing offline\n";
      }
    }
  }
  return kestrune::content::runWindowed(window, std::cout, std::cerr);
}
