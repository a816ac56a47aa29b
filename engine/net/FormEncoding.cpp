/*
 * Turns name and value pairs into a form post body, escaping each part byte by byte.
 */
#include "engine/net/FormEncoding.h"

namespace engine::net {

std::string encodeFormComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because a negative char would index outside kHex. The two UTF-8 bytes of é, C3 and
    // A9, become %C3%A9.
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
    if (kept) {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string encodeForm(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // An empty body means the first pair, since every pair adds at least '='.
    if (!body.empty()) body.push_back('&');
    body += encodeFormComponent(name);
    body.push_back('=');
    body += encodeFormComponent(value);
  }
  return body;
}

}  // namespace engine::net
