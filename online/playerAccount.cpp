/*
 * Keeps the account id and its device secret in step in the preferences: the secret is replaced or
 * deleted before the id is written.
 */
#include "online/playerAccount.h"

#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "online/deviceSecret.h"

namespace kestrune::playerAccount {

int storedId(const engine::Prefs& prefs) { return prefs.getInt(idKey, 0); }

void store(engine::Prefs& prefs, int id, const engine::net::HttpResponse& reply) {
  if (!deviceSecret::storeFromReply(prefs, reply)) prefs.deleteKey(deviceSecret::prefsKey);
  prefs.setInt(idKey, id);
}

}  // namespace kestrune::playerAccount
