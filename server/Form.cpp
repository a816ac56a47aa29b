/*
 * Turns a posted body into decoded name and value pairs, or refuses it whole. parse cuts the body
 * at '&' and each pair at its first '=', and only then lets decode undo the escapes, so an escaped
 * '&' or '=' arrives as data and not as a separator.
 */
#include "server/Form.h"

namespace kestrune::server {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool decode(std::string_view encoded, std::size_t maxBytes, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // Both digits must be present: "%4" at the end is refused, while "%41" gives 4 * 16 + 1 =
      // 65, 'A'.
      if (i + 2 >= encoded.size()) return false;
      int high = hexValue(encoded[i + 1]);
      int low = hexValue(encoded[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return false;
    if (out.size() == maxBytes) return false;
    out.push_back(c);
  }
  return true;
}

}  // namespace

std::optional<Form> Form::parse(std::string_view body, const FormLimits& limits) {
  Form form;
  if (body.size() > limits.maxBodyBytes) return std::nullopt;
  if (body.empty()) return form;
  std::size_t start = 0;
  // With <= a trailing '&' still yields a last, empty pair, which is refused for lack of '='.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    if (form.fields_.size() == limits.maxFields) return std::nullopt;
    std::string name;
    std::string value;
    if (!decode(pair.substr(0, equals), limits.maxNameBytes, name) || name.empty()) {
      return std::nullopt;
    }
    if (!decode(pair.substr(equals + 1), limits.maxValueBytes, value)) return std::nullopt;
    // Compared after decoding, so "a" and "%61" count as the same name.
    if (form.get(name)) return std::nullopt;
    form.fields_.emplace_back(std::move(name), std::move(value));
    start = end + 1;
  }
  return form;
}

std::optional<std::string_view> Form::get(std::string_view name) const {
  for (const auto& [fieldName, value] : fields_) {
    // The view points into this form's own string and must not outlive it.
    if (fieldName == name) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace kestrune::server
