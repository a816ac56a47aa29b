#pragma once
#include <string>

#include "engine/util/Result.h"
#include "server/Crypto.h"

namespace kestrune::server {

// Reads the server's MAC key from path, or creates the file (mode 0600, 32 random bytes as hex)
// when it does not exist; created tells whether this call made it. Refuses a file that others
// may read or that is too short.
engine::Result<Bytes> loadOrCreateSecret(const std::string& path, bool* created = nullptr);

}  // namespace kestrune::server
