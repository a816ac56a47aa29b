#include "online/mainnet.h"

#include <memory>
#include <optional>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Assert.h"
#include "engine/util/Log.h"
#include "online/deviceSecret.h"
#include "online/matchReport.h"

namespace kestrune {
namespace {

constexpr const char* kChecknetPath = "checknet.php";
constexpr double kRetryDelaySeconds = 1;

void setShown(const engine::Ref<engine::Entity>& indicator, bool shown) {
  if (indicator) indicator->setActive(shown);
}

bool isUrl(const std::string& path) {
  return path.find("http://") != std::string::npos || path.starts_with("https://");
}

// Lives in the request routine's frame: when the routine is stopped mid-wait (its object
// destroyed or disabled) the transfer is released with it rather than left to call back.
class PendingTransfer {
 public:
  PendingTransfer(engine::net::HttpClient& client, engine::net::HttpRequestId id) : client_(client), id_(id) {}
  ~PendingTransfer() { client_.cancel(id_); }  // a no-op once the transfer has finished
  PendingTransfer(const PendingTransfer&) = delete;
  PendingTransfer& operator=(const PendingTransfer&) = delete;

 private:
  engine::net::HttpClient& client_;
  engine::net::HttpRequestId id_;
};

}  // namespace

void mainnet::onCreate() {
  if (ins && ins.get() != this) {
    world().destroy(entity());  // a later load of the loader scene: the first client stays
    return;
  }
  ins = this;
  world().keepAcrossLoads(entity());
}

void mainnet::onFirstFrame() {
  if (ins.get() != this) return;
  setShown(loadnet, true);
  Connect(kChecknetPath, {}, {}, [this](const std::string&) { setShown(loadnet, false); }, true, this);
  startRoutine(checknetAfter());
  // Reports an earlier run could not deliver go out once, with the first requests of this one.
  sendPendingMatchReports(*this);
}

engine::Routine mainnet::checknetAfter() {
  co_await engine::seconds(checknetEveryX);
  Connect(kChecknetPath, {}, {}, [this](const std::string&) { startRoutine(checknetAfter()); }, true, this);
}

void mainnet::Connect(const std::string& PathName, const std::vector<std::string>& PostKeys,
                      const std::vector<std::string>& PostValues, ReplyHandler onFinished, bool checknet,
                      engine::Component* owner) {
  ResponseHandler handler;
  if (onFinished) {
    handler = [onFinished = std::move(onFinished)](const engine::net::HttpResponse& reply) { onFinished(reply.body); };
  }
  ConnectWithHeaders(PathName, PostKeys, PostValues, std::move(handler), checknet, owner);
}

void mainnet::ConnectWithHeaders(const std::string& PathName, const std::vector<std::string>& PostKeys,
                                 const std::vector<std::string>& PostValues, ResponseHandler onFinished,
                                 bool checknet, engine::Component* owner) {
  engine::log::line(PathName);
  KESTRUNE_ASSERT(PostKeys.size() == PostValues.size(), "Connect: one value for each form field name");
  engine::net::FormFields form;
  form.reserve(PostKeys.size());
  for (size_t i = 0; i < PostKeys.size(); ++i) {
    // A missing value is sent empty rather than read past the end of the values.
    form.emplace_back(PostKeys[i], i < PostValues.size() ? PostValues[i] : std::string());
  }
  std::string url = isUrl(PathName) ? PathName : serverUrl + PathName;
  const engine::Ref<engine::Component> ownerRef(owner);
  if (!startRoutine(CtoServer(std::move(url), std::move(form), checknet, std::move(onFinished), ownerRef, owner != nullptr))) {
    engine::log::warn("mainnet: a request was made while the web client is inactive; it is not sent");
  }
}

engine::Routine mainnet::CtoServer(std::string url, engine::net::FormFields form, bool checknet,
                                   ResponseHandler onFinished, engine::Ref<engine::Component> owner, bool hasOwner) {
  engine::net::HttpClient& client = world().ensureSystem<engine::net::HttpClient>();
  for (;;) {
    if (hasOwner && !owner) co_return;  // nobody is left to take the reply

    engine::net::HttpRequest request;
    request.url = url;
    request.form = form;
    request.timeoutSeconds = checknet ? checknetTimeoutSeconds : requestTimeoutSeconds;
    // Read for every attempt: a secret stored while this request was repeating goes out with it.
    if (std::string secret = deviceSecret::stored(world().prefs()); !secret.empty()) {
      request.headers.emplace_back(deviceSecret::headerName, std::move(secret));
    }
    auto result = std::make_shared<std::optional<engine::net::HttpResponse>>();
    PendingTransfer pending(client, client.send(std::move(request),
                                                [result](const engine::net::HttpResponse& reply) { *result = reply; },
                                                engine::Ref<engine::Component>(this)));
    while (!*result) co_await engine::nextFrame();
    const engine::net::HttpResponse& reply = **result;

    if (!reply.ok) {
      if (checknet) checknetFailed();
      co_await engine::seconds(kRetryDelaySeconds);
      continue;
    }
    if (checknet) checknetSucceeded();
    engine::log::line(reply.body);  // the text only: headers may carry the device secret
    if (hasOwner && !owner) co_return;
    if (onFinished) onFinished(reply);
    co_return;
  }
}

void mainnet::checknetFailed() {
  setShown(wifi, true);
  checknetCounter += 1;
  if (static_cast<float>(checknetCounter) >= showChecknetAfterXtime) {
    setShown(nonet, true);
    if (world().activeSceneIndex() != 1) world().loadScene(1);
  }
}

void mainnet::checknetSucceeded() {
  checknetCounter = 0;
  setShown(wifi, false);
  setShown(nonet, false);
}

}  // namespace kestrune
