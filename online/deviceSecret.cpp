#include "online/deviceSecret.h"

#include <algorithm>

#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"

namespace kestrune::deviceSecret {
namespace {

// Server secrets are 64 hex digits; anything of token characters up to 512 bytes is accepted so
// that a server may change its format, but nothing that could break the header line it goes back in.
bool sendable(std::string_view value) {
  if (value.empty() || value.size() > 512) return false;
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '+' || byte == '/' || byte == '=';
  });
}

}  // namespace

std::string stored(const engine::Prefs& prefs) { return prefs.getString(prefsKey); }

bool storeFromReply(engine::Prefs& prefs, const engine::net::HttpResponse& reply) {
  if (!reply.ok) return false;  // a failed reply hands out nothing
  const auto secret = reply.header(headerName);
  if (!secret || !sendable(*secret)) return false;
  prefs.setString(prefsKey, *secret);
  return true;
}

}  // namespace kestrune::deviceSecret
