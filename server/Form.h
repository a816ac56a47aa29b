#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::server {

// Bounds on a form body; anything beyond them is rejected whole rather than truncated.
struct FormLimits {
  std::size_t maxBodyBytes = 8192;  // bytes of the encoded body
  std::size_t maxFields = 16;
  std::size_t maxNameBytes = 32;    // decoded bytes
  std::size_t maxValueBytes = 1024; // decoded bytes
};

// The fields of an application/x-www-form-urlencoded body, in the order sent.
class Form {
 public:
  // Parses name=value pairs joined by '&'; '+' is a space and %XX a byte. Returns nothing for a
  // malformed body: a bad escape, a field without '=', an empty name, a repeated name, a NUL
  // byte, or any limit exceeded. A repeated name is refused so that no handler can be fooled by
  // reading a different copy than a check did.
  static std::optional<Form> parse(std::string_view body, const FormLimits& limits);

  // The value of a field, or nothing when it is absent.
  std::optional<std::string_view> get(std::string_view name) const;
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace kestrune::server
