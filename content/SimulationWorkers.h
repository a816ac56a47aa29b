#pragma once
// A series of simulated matches played on several worker processes at once. Each worker is a
// fork of the calling process that plays the matches it is handed, one at a time, and sends back
// each match's JSON line; the caller writes the lines in match order, so the output is the same
// bytes whatever the number of workers.
//
// Processes, not threads: a battle's world leans on process-wide state (the game's singletons, the
// object slot table, the physics library's globals), so two matches in one process at once would
// share it. A forked worker has its own copy of all of it and plays exactly as the single process
// does; a match costs far more than its fork and its one line through a pipe.
#include <functional>
#include <iosfwd>
#include <string>

#include "content/Simulation.h"

namespace kestrune::content {

struct WorkerRun {
  int finished = 0;          // matches whose lines were written
  bool interrupted = false;  // SIGINT stopped the series
  std::string error;         // a worker that died or a pipe that failed; empty otherwise
};

// The cores this process may run on (at least 1): the default number of workers.
int availableCores();

// Plays options.matches matches on `jobs` workers (fewer when there are fewer matches). Lines go
// to out in match order as soon as every earlier match has finished; progress, when set, gets
// (matches finished, matches) before the first and after each finished match, whichever worker
// finished it. SIGINT (Ctrl-C) during the series stops every worker; the lines of all finished
// matches are written (in match order, with gaps where a match did not finish) before returning.
WorkerRun runSimulationOnWorkers(const SimulationOptions& options, int jobs, std::ostream& out,
                                 const std::function<void(int done, int total)>& progress = {});

}  // namespace kestrune::content
