#pragma once
// Declarations of the web client's types, for headers that only name them in signatures (see
// engine/core/fwd.h).

namespace engine::net {

class HttpClient;
struct HttpResponse;

}  // namespace engine::net
