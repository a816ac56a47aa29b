#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The one diagnostic log. Lines go to stderr by default; the app may silence that or add a file.
// Safe to call from any thread.
namespace engine::log {

// The game's plain diagnostic output, written as given.
void line(std::string_view text);
// The engine's own messages, written with their level in front ("[warn] ...").
void info(std::string_view text);
void warn(std::string_view text);
void error(std::string_view text);

void toStderr(bool enabled);
// Also writes every line to path (appending, directories created); replaces an earlier file.
// When the file cannot be opened, says so on the log and keeps the other outputs.
void toFile(const std::filesystem::path& path);

// For tests: records the text of every line written while it is alive, whatever the outputs.
// Captures nest; each one sees every line written during its life.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Read it once the writers are done: other threads may still be adding lines.
  const std::vector<std::string>& lines() const { return lines_; }
  // Whether some line contains text (as a substring).
  bool contains(std::string_view text) const;
  // How many lines contain text.
  size_t count(std::string_view text) const;

  // Called by the log for every line, under the log's capture lock.
  void record(std::string_view text) { lines_.emplace_back(text); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace engine::log
