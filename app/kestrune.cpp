// The game. Windows come later: for now every run is a headless battle that prints a summary.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string_view>
#include <vector>

#include "app/Options.h"
#include "content/BattleRun.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const kestrune::app::ParsedOptions parsed = kestrune::app::parseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "kestrune: " << parsed.error << "\n" << "try 'kestrune --help'\n";
    return 2;
  }
  const kestrune::app::Options& options = parsed.options;
  if (options.help) {
    std::cout << kestrune::app::kUsage;
    return 0;
  }
  if (!options.headless) std::cerr << "kestrune: no window yet, running headless\n";

  kestrune::content::BattleRunOptions run;
  run.seed = options.seed ? *options.seed : std::random_device{}();
  run.frames = options.frames;
  run.pressStart = options.start;
  const std::filesystem::path dataDir =
      options.dataDir ? *options.dataDir : kestrune::app::defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (dataDir.empty()) {
    std::cerr << "kestrune: neither XDG_DATA_HOME nor HOME is set; preferences stay in memory\n";
  } else {
    run.prefsFile = dataDir / kestrune::app::kPrefsFileName;
  }

  std::cout << kestrune::content::formatSummary(kestrune::content::runBattle(run)) << "\n";
  return 0;
}
