#pragma once
// The game's only connection to its server: a singleton on the loader scene's object that
// survives every scene load. `Connect` posts a form to an endpoint and hands the reply text to a
// callback on a later frame; a failed request is sent again 1 s later, without limit. Besides,
// the client watches the connection: "checknet.php" at start and 4 s after each successful check,
// indicators while checks fail, and a return to the main menu (scene 1) once several in a row
// have failed.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/fwd.h"

namespace kestrune {

class mainnet : public engine::Component {
 public:
  using ReplyHandler = std::function<void(const std::string& reply)>;
  // For callers that need more than the text, such as the device secret in a reply header.
  using ResponseHandler = std::function<void(const engine::net::HttpResponse& reply)>;

  inline static engine::Ref<mainnet> ins;  // the instance that survives scene loads

  std::string serverUrl;               // base URL; endpoint names are appended to it as they are
  engine::Ref<engine::Entity> wifi;    // shown after a failed connectivity check
  engine::Ref<engine::Entity> nonet;   // shown once `showChecknetAfterXtime` checks in a row failed
  engine::Ref<engine::Entity> loadnet; // shown from start until the first check succeeds
  int checknetCounter = 0;             // connectivity checks failed in a row
  float checknetEveryX = 4;            // seconds between a successful check and the next one
  float showChecknetAfterXtime = 3;    // failed checks in a row that show `nonet` and leave for the menu
  int checknetTimeoutSeconds = 4;      // whole seconds a connectivity check may take
  int requestTimeoutSeconds = 30;      // whole seconds any other request may take

  // Posts PostKeys[i] = PostValues[i] in array order to `PathName` appended to `serverUrl`, or
  // to `PathName` itself when it is a URL (contains "http://" or starts with "https://").
  // Returns at once; `onFinished` (may be empty) gets the reply text once, on a later frame,
  // after however many repetitions it took. `checknet` is true only for connectivity checks.
  //
  // `owner`: the component the reply is for, usually the caller. When it is given and has been
  // destroyed by the time the reply arrives, the reply is dropped without calling `onFinished`,
  // so a callback that touches its owner never runs on a dead object; a pending repetition for
  // a destroyed owner is not sent either. Without an owner the callback must not refer to
  // anything that can be destroyed meanwhile: the request outlives the scene that made it.
  void Connect(const std::string& PathName, const std::vector<std::string>& PostKeys,
               const std::vector<std::string>& PostValues, ReplyHandler onFinished, bool checknet,
               engine::Component* owner = nullptr);
  // The same, handing over the whole reply: its text and its headers.
  void ConnectWithHeaders(const std::string& PathName, const std::vector<std::string>& PostKeys,
                          const std::vector<std::string>& PostValues, ResponseHandler onFinished, bool checknet,
                          engine::Component* owner = nullptr);

  void onCreate() override;
  void onFirstFrame() override;

 private:
  // One request, from its first attempt until its reply has been delivered.
  engine::Routine CtoServer(std::string url, engine::net::FormFields form, bool checknet, ResponseHandler onFinished,
                            engine::Ref<engine::Component> owner, bool hasOwner);
  engine::Routine checknetAfter();
  void checknetFailed();
  void checknetSucceeded();
};

}  // namespace kestrune
