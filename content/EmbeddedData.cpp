/*
 * Finds embedded files by name and collects the problems met while reading them in one
 * process-wide list guarded by a mutex.
 */
#include "content/EmbeddedData.h"

#include <mutex>

#include "engine/util/Log.h"

namespace kestrune::content {

namespace {
std::mutex problemsMutex;  // the data is read by whichever thread asks first
// Callers must hold problemsMutex while they use the returned reference.
std::vector<std::string>& problems() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

std::string_view embeddedFile(std::string_view name) {
  for (const EmbeddedFile& file : embeddedFiles()) {
    if (file.name == name) return file.text;
  }
  return {};
}

// Returns a copy, made before the lock is released, so later reports cannot change it.
std::vector<std::string> embeddedDataProblems() {
  std::lock_guard lock(problemsMutex);
  return problems();
}

void reportEmbeddedProblem(std::string_view name, std::string_view what) {
  std::string problem = std::string(name) + ": " + std::string(what);
  engine::log::error(problem);
  std::lock_guard lock(problemsMutex);
  problems().push_back(std::move(problem));
}

}  // namespace kestrune::content
