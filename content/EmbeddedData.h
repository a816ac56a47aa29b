#pragma once
// Content data files compiled into the game, so that it runs from any working directory.
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::content {

struct EmbeddedFile {
  std::string name;  // file name inside content/data, e.g. "robots.json"
  std::string text;  // the file's bytes
};

// Every file of content/data, in file-name order.
const std::vector<EmbeddedFile>& embeddedFiles();

// The text of content/data/<name>; empty when there is no such file.
std::string_view embeddedFile(std::string_view name);

// Problems met so far while reading the embedded files, each as "<name>: <what>". The game logs
// each one and goes on with what it could read; the tests require the list to stay empty.
std::vector<std::string> embeddedDataProblems();
// Records (and logs) a problem of the embedded file `name`.
void reportEmbeddedProblem(std::string_view name, std::string_view what);

}  // namespace kestrune::content
