#pragma once
// The device secret: a credential the game server hands out with a new player id (in a reply
// header) and expects back in a request header on every request, so that only this device can
// change its account. It lives in the preferences store and is never written to the log.
#include <string>
#include <string_view>

#include "engine/core/fwd.h"
#include "engine/net/fwd.h"

namespace kestrune::deviceSecret {

// The preferences key and the HTTP header (the same name both ways) that carry the secret.
inline constexpr std::string_view prefsKey = "deviceSecret";
inline constexpr std::string_view headerName = "X-Kestrune-Device-Secret";

// The stored secret; empty when this device has none yet.
std::string stored(const engine::Prefs& prefs);

// Stores the secret that a successful reply carries in its header, replacing an older one. A reply without
// one, or with a value that cannot be sent back as a header (empty, too long, not plain visible
// text), leaves the store as it was. True when a secret was stored.
bool storeFromReply(engine::Prefs& prefs, const engine::net::HttpResponse& reply);

}  // namespace kestrune::deviceSecret
