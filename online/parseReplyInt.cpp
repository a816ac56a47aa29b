/*
 * Trims white space from both ends of the reply and leaves the number itself to engine::parseInt:
 * " 12\n" is parsed as "12", and a blank reply fails before that.
 */
#include "online/parseReplyInt.h"

#include "engine/util/Format.h"

namespace kestrune {

engine::Result<int> parseReplyInt(std::string_view reply) {
  constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
  const size_t first = reply.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return engine::fail("an empty reply where a number was expected");
  const size_t last = reply.find_last_not_of(kWhiteSpace);
  return engine::parseInt(reply.substr(first, last - first + 1));  // takes "+" and "-"
}

}  // namespace kestrune
