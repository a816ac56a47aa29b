#pragma once
// The player's account on this device: the id ("myid") and the device secret that lets this
// device change it. The two are written together, secret first: a crash between the two writes
// leaves at worst a new secret beside the old id (which the server then refuses, so the player
// sees an error and the next start asks again), never a new id without the secret for it.
#include <string_view>

#include "engine/core/fwd.h"
#include "engine/net/fwd.h"

namespace kestrune::playerAccount {

inline constexpr std::string_view idKey = "myid";

// The stored id; 0 when there is none.
int storedId(const engine::Prefs& prefs);

// Makes `id` this device's account, with the device secret that `reply` carries in its header.
// A reply without a usable secret removes the stored one: a secret of another account must not
// go out with the new id.
void store(engine::Prefs& prefs, int id, const engine::net::HttpResponse& reply);

}  // namespace kestrune::playerAccount
