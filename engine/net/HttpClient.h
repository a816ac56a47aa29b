#pragma once
// Form posts to web servers, driven by the frame loop on the main thread.
//
// `send` starts a transfer and returns at once; `frame` (once per frame, after routines) moves
// every transfer on without waiting for the network and calls back those that have finished, so
// a reply always arrives on a frame after the one that sent the request. Nothing here blocks a
// frame and no thread is started by the game: name resolution and sockets are left to libcurl's
// non-blocking multi interface.
//
// A request fails on any network error (refused, reset, closed mid-reply, time-out, certificate
// check) and on an HTTP error status (400 and up). Certificates of https servers are checked
// against the system's store, host names included. Redirects are not followed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/net/FormEncoding.h"

namespace engine {
class Component;
}

namespace engine::net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string url;             // http:// or https://; other schemes fail
  FormFields form;             // sent in this order; an empty form posts an empty body
  HeaderList headers;          // extra request headers, e.g. a device secret
  int timeoutSeconds = 30;     // whole transfer, connect included; 0 or less: no limit
};

struct HttpResponse {
  bool ok = false;             // a reply with a status below 400 arrived in full
  long status = 0;             // HTTP status; 0 when no reply arrived
  bool timedOut = false;       // the time-out ended the transfer
  std::string body;            // the reply body as sent, not trimmed
  std::string error;           // why it failed, for diagnostics (never holds header values)
  HeaderList headers;          // the final reply's headers, names as sent

  // The first header with this name, compared without case; nullopt when absent.
  std::optional<std::string> header(std::string_view name) const;
};

using HttpRequestId = uint64_t;  // 0 is none

class HttpClient final : public System {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  explicit HttpClient(World& world);
  ~HttpClient() override;
  bool runsWhilePaused() const override { return true; }  // a paused game is still drawn / still online

  // Starts a POST of the request's form. `onDone` runs once, from a later poll, unless the
  // request is cancelled first or `owner` was given and is gone by then: such a request is
  // released without calling back.
  HttpRequestId send(HttpRequest request, Callback onDone, Ref<Component> owner = {});
  // Releases a request in flight without calling back; unknown or finished ids are ignored.
  void cancel(HttpRequestId id);
  bool inFlight(HttpRequestId id) const;
  size_t inFlightCount() const { return transfers_.size(); }

  // Moves every transfer on without waiting and calls back the finished ones. The frame loop
  // calls it through frame(); tests may call it between frames.
  void poll();
  void frame(float dt) override { poll(); }

  // Sees every request as it is sent (diagnostics and tests). The request passed holds the
  // header values too: an observer must not log them.
  std::function<void(const HttpRequest&)> onSend;

 private:
  struct Transfer;
  void release(Transfer& transfer);

  void* multi_ = nullptr;  // CURLM*; curl's types stay out of this header
  HttpRequestId nextId_ = 1;
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine::net
