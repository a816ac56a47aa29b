#pragma once
#include <string>
#include <string_view>

#include "server/Endpoints.h"

namespace kestrune::server::replies {

// Player errors: status 200, shown word for word in the game's "Error" box.
inline constexpr std::string_view notSignedIn = "This device is not signed in to this account";
inline constexpr std::string_view nameTaken = "This username is taken";
inline constexpr std::string_view implausibleMatch = "The match report is not plausible";
inline constexpr std::string_view invalidAddress = "Please enter a valid e-mail address";
inline constexpr std::string_view tooManySends =
    "Too many codes were requested, please try again later";
inline constexpr std::string_view wrongCode = "The code is wrong";
inline constexpr std::string_view expiredCode = "The code has expired, please request a new one";
inline constexpr std::string_view noCode =
    "There is no valid code for this address, please request one";
inline constexpr std::string_view tooManyAttempts = "Too many wrong codes, please request a new one";

// The profile of an id the server does not know: every field empty, no number at all.
inline constexpr std::string_view unknownProfile = "";

inline EndpointReply text(std::string_view body) { return EndpointReply{200, std::string(body), {}}; }

// Server errors: an HTTP error status, which the game retries every second.
inline EndpointReply failure(int status, std::string_view body) {
  return EndpointReply{status, std::string(body), {}};
}
inline EndpointReply badField(std::string_view name) {
  return failure(400, "bad or missing field: " + std::string(name));
}
inline EndpointReply serverError() { return failure(500, "server error, please retry"); }

}  // namespace kestrune::server::replies
