/*
 * Sends each log line first to the live captures and then through one spdlog logger to the current
 * outputs. All four public writers meet in write, which differs only by prefix. The outputs hang
 * off a distributing sink, so stderr and the file can be switched without rebuilding the logger.
 * Captures and output switching have separate mutexes.
 */
#include "engine/util/Log.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace engine::log {
namespace {

// One logger over a switchable set of outputs. The level prefix is part of the text rather than
// of the pattern, so the game's plain lines come out exactly as written.
struct State {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> outputs = std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::shared_ptr<spdlog::sinks::sink> stderrSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  // Must stay declared after outputs, because members are initialised in declaration order and the
  // logger takes that sink.
  spdlog::logger logger{"kestrune", outputs};
  bool stderrEnabled = true;
  std::mutex outputsMutex;   // guards stderrEnabled and fileSink
  std::mutex capturesMutex;  // guards captures and their lines
  std::vector<Capture*> captures;

  State() {
    // Message only: drops spdlog's default timestamp, name and level.
    stderrSink->set_pattern("%v");
    outputs->add_sink(stderrSink);
    logger.set_level(spdlog::level::trace);
    logger.flush_on(spdlog::level::trace);  // a crash must not swallow the last lines
  }
};

State& state() {
  // Built on first use, so logging works even from other static initialisers.
  static State instance;
  return instance;
}

void write(std::string_view prefix, std::string_view text) {
  State& s = state();
  {
    std::lock_guard lock(s.capturesMutex);
    // Captures get the text without its prefix, so searching them for "[warn]" does not match a
    // warning's level.
    for (Capture* capture : s.captures) capture->record(text);
  }
  if (prefix.empty()) {
    // The text is passed as an argument, not as the format string, so braces in it print
    // literally.
    s.logger.info("{}", text);
  } else {
    s.logger.info("{}{}", prefix, text);
  }
}

size_t countContaining(const std::vector<std::string>& lines, std::string_view text) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

}  // namespace

void line(std::string_view text) { write({}, text); }
void info(std::string_view text) { write("[info] ", text); }
void warn(std::string_view text) { write("[warn] ", text); }
void error(std::string_view text) { write("[error] ", text); }

void toStderr(bool enabled) {
  State& s = state();
  std::lock_guard lock(s.outputsMutex);
  // Adding the sink a second time would print every line twice.
  if (enabled == s.stderrEnabled) return;
  if (enabled) {
    s.outputs->add_sink(s.stderrSink);
  } else {
    s.outputs->remove_sink(s.stderrSink);
  }
  s.stderrEnabled = enabled;
}

void toFile(const std::filesystem::path& path) {
  State& s = state();
  std::shared_ptr<spdlog::sinks::sink> sink;
  std::string failure;
  try {
    std::error_code ignored;  // a missing directory is reported by the open below
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    // false appends instead of truncating. The new file is opened before the old sink is touched,
    // so a failure leaves the earlier file in use.
    sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
    sink->set_pattern("%v");
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!sink) {
    error("log: cannot write the log file " + path.string() + ": " + failure);
    return;
  }
  std::lock_guard lock(s.outputsMutex);
  if (s.fileSink) s.outputs->remove_sink(s.fileSink);
  s.fileSink = sink;
  s.outputs->add_sink(sink);
}

Capture::Capture() {
  State& s = state();
  std::lock_guard lock(s.capturesMutex);
  // The log holds a raw pointer to this object until the destructor removes it, which is why
  // captures cannot be copied.
  s.captures.push_back(this);
}

Capture::~Capture() {
  State& s = state();
  std::lock_guard lock(s.capturesMutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

// Takes no lock itself: count does, and std::mutex must not be locked twice by one thread.
bool Capture::contains(std::string_view text) const { return count(text) > 0; }

size_t Capture::count(std::string_view text) const {
  std::lock_guard lock(state().capturesMutex);
  return countContaining(lines_, text);
}

}  // namespace engine::log
