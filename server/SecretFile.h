#pragma once
#include <optional>
#include <string>

#include "server/Crypto.h"

namespace kestrune::server {

// Reads the server's MAC key from path, or creates the file (mode 0600, 32 random bytes as hex)
// when it does not exist; created tells whether this call made it. Refuses a file that others
// may read or that is too short.
[[nodiscard]] std::optional<Bytes> loadOrCreateSecret(const std::string& path, std::string& error,
                                                      bool* created = nullptr);

}  // namespace kestrune::server
