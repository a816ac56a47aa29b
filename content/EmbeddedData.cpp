#include "content/EmbeddedData.h"

namespace kestrune::content {

std::string_view embeddedFile(std::string_view name) {
  for (const EmbeddedFile& file : embeddedFiles()) {
    if (file.name == name) return file.text;
  }
  return {};
}

}  // namespace kestrune::content
