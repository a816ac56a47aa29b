#pragma once
// The body of an HTML form post (application/x-www-form-urlencoded): name=value pairs in the
// given order, joined by '&'. Bytes are taken as they are (the game's strings are UTF-8); every
// byte outside A-Z a-z 0-9 * - . _ is written as %XX, a space as '+', as browsers send forms.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string encodeFormComponent(std::string_view text);
std::string encodeForm(const FormFields& fields);

}  // namespace engine::net
