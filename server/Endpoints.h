#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Crypto.h"
#include "server/Database.h"
#include "server/Form.h"
#include "server/Mailer.h"
#include "server/ServerOptions.h"

namespace kestrune::server {

// The header that carries a device's secret: sent by the server with a new id (and with the id
// of an account a device switches to), sent back by the game with every account change.
inline constexpr std::string_view deviceSecretHeader = "X-Kestrune-Device-Secret";

// One HTTP request as the endpoints see it, free of the HTTP library.
struct EndpointRequest {
  std::string method;
  std::string path;
  std::string contentType;
  std::string body;
  std::optional<std::string> deviceSecret;
  std::string clientAddress;  // the socket's peer address, never a header
};

struct EndpointReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Every endpoint the game posts to, plus "reportmatch.php". Thread-safe: requests run on many
// workers at once, writes are serialised by the database.
class Endpoints {
 public:
  Endpoints(const ServerOptions& options, Database& database, Mailer& mailer, Bytes macKey);

  EndpointReply handle(const EndpointRequest& request);

 private:
  EndpointReply makeId(const Form& form);
  EndpointReply getInfo(const Form& form);
  EndpointReply setName(const Form& form, const EndpointRequest& request);
  EndpointReply registerEmail(const Form& form, const EndpointRequest& request);
  EndpointReply sendCode(std::int64_t id, std::string_view address, const EndpointRequest& request);
  EndpointReply confirmCode(std::int64_t id, std::string_view address, std::string_view code);
  EndpointReply reportMatch(const Form& form, const EndpointRequest& request);

  // Whether the request's device secret belongs to the account; a read, no transaction.
  // Nothing when the store could not answer.
  std::optional<bool> deviceOwns(std::int64_t id, const EndpointRequest& request);
  // The reply for a request whose device may not act for id (or whose ownership could not be
  // read); nothing when it may.
  std::optional<EndpointReply> refuseUnlessOwner(std::optional<std::int64_t> id,
                                                 const EndpointRequest& request,
                                                 std::string_view endpoint);
  // A 500 whose cause goes to the log (the storage error, never a value from the request).
  EndpointReply storageFailure(std::string_view endpoint, std::string_view cause = {}) const;
  // A fresh device secret for the account, stored hashed inside the caller's transaction.
  std::optional<std::string> issueDeviceSecret(Connection& c, std::int64_t id);
  Bytes codeMac(std::string_view code, std::string_view address, std::int64_t id) const;
  void log(const std::string& line) const;

  const ServerOptions& options_;
  Database& database_;
  Mailer& mailer_;
  Bytes macKey_;
  FormLimits formLimits_;
};

}  // namespace kestrune::server
