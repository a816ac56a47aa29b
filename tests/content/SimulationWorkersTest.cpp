// A series played on worker processes: the same bytes as one process whatever the number of
// workers, progress from every worker, a worker that dies named with its match, and Ctrl-C.
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "content/SimulationWorkers.h"
#include "engine/core/World.h"
#include "engine/util/Random.h"

namespace kestrune::content {
namespace {

// Short small matches: past the countdown into the first shots, quick in the debug build.
SimulationOptions shortMatches(uint64_t seed, int matches) {
  SimulationOptions options;
  options.seed = seed;
  options.matches = matches;
  options.robots = 6;
  options.frameCap = 200;
  return options;
}

std::vector<int> matchIndices(const std::string& text) {
  std::vector<int> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["match"].get<int>());
  return out;
}

TEST(SimulationWorkers, AnyNumberOfWorkersPrintsTheBytesOfOneProcess) {
  const SimulationOptions options = shortMatches(60, 5);
  std::ostringstream alone;
  runSimulation(options, alone);
  for (int jobs : {1, 4}) {
    std::ostringstream out;
    std::vector<int> done;
    const WorkerRun run = runSimulationOnWorkers(options, jobs, out, [&](int finished, int total) {
      EXPECT_EQ(total, 5);
      done.push_back(finished);
    });
    EXPECT_EQ(run.error, "");
    EXPECT_FALSE(run.interrupted);
    EXPECT_EQ(run.finished, 5);
    EXPECT_EQ(out.str(), alone.str()) << jobs << " workers";
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "every worker's matches are counted";
  }
}

TEST(SimulationWorkers, AWorkerThatDiesIsNamedWithItsMatch) {
  SimulationOptions options = shortMatches(70, 3);
  // Only workers play, so this ends the worker of match 1 (seed 71) and nothing else.
  options.afterFrame = [](engine::World& world, int frame) {
    if (world.random().seed() == 71 && frame == 20) std::_Exit(3);
  };
  std::ostringstream out;
  const WorkerRun run = runSimulationOnWorkers(options, 1, out);
  EXPECT_EQ(run.error, "the worker playing match 1 stopped without its result (it exited with code 3)");
  EXPECT_EQ(matchIndices(out.str()), std::vector<int>{0}) << "what finished is kept";
}

TEST(SimulationWorkers, AnOutputThatFailsStopsTheSeries) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);  // as a closed pipe leaves std::cout
  const WorkerRun run = runSimulationOnWorkers(shortMatches(90, 4), 2, out);
  EXPECT_EQ(run.error, "the output could not be written");
  EXPECT_EQ(run.finished, 0);
}

TEST(SimulationWorkers, CtrlCStopsEveryWorkerAndKeepsWhatFinished) {
  SimulationOptions options = shortMatches(80, 6);
  // The worker of match 2 presses Ctrl-C for the parent as soon as it starts.
  options.afterFrame = [](engine::World& world, int frame) {
    if (world.random().seed() == 82 && frame == 1) ::kill(::getppid(), SIGINT);
  };
  options.frameCap = 200;
  std::ostringstream out;
  const WorkerRun run = runSimulationOnWorkers(options, 2, out);
  EXPECT_TRUE(run.interrupted);
  EXPECT_EQ(run.error, "");
  const std::vector<int> written = matchIndices(out.str());
  EXPECT_EQ(int(written.size()), run.finished);
  ASSERT_FALSE(written.empty()) << "match 2 was handed out only after an earlier one finished";
  for (size_t i = 1; i < written.size(); ++i) EXPECT_LT(written[i - 1], written[i]) << "in match order";
  for (int index : written) EXPECT_LT(index, 2) << "nothing after the interrupt was handed out or finished";
  EXPECT_EQ(std::signal(SIGINT, SIG_DFL), SIG_DFL) << "the caller's Ctrl-C handling is back";
}

}  // namespace
}  // namespace kestrune::content
