#pragma once
// The game's three scenes, headless, with the real web client pointed at a server of the test's
// choosing: the loader scene holds mainnet and the loader dialog, the menu and the battle each
// hold a message box, and the menu gets whatever a test puts into it. Frames wait (outside game
// time) until every transfer has finished, so a reply reaches its routine on the next frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TestHttpServer.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "online/deviceSecret.h"
#include "online/mainnet.h"

namespace kestrune::onlinetest {

using engine::Entity;
using engine::Template;
using engine::World;
using engine::testing::ReceivedRequest;
using engine::testing::ServerReply;
using engine::testing::TestHttpServer;
namespace ui = engine::ui;

constexpr float kFrame = 1.0f / 30.0f;  // seconds

// A fake server answering by endpoint name; endpoints without an entry answer "ok".
struct FakeEndpoints {
  std::map<std::string, std::function<ServerReply(const ReceivedRequest&)>> replies;
  ServerReply operator()(const ReceivedRequest& request) const {
    auto it = replies.find(request.target.substr(request.target.rfind('/') + 1));
    return it != replies.end() ? it->second(request) : ServerReply::text("ok");
  }
};

class OnlineFixture : public ::testing::Test {
 protected:
  OnlineFixture() {
    testing::resetDialogFlags();
    world.registerScene({0, "loader", [this](engine::SceneBuild& build) {
                           build.step([this](World& w) {
                             ++loads[0];
                             Entity& root = w.createEntity("net");
                             mainnet& net = root.add<mainnet>();
                             net.serverUrl = serverUrl;
                             w.spawn(loaderDialog);
                           });
                         }});
    world.registerScene({1, "menu", [this](engine::SceneBuild& build) {
                           build.step([this](World& w) {
                             ++loads[1];
                             w.spawn(messageBox);
                             if (menu) menu(w);
                           });
                         }});
    world.registerScene({2, "battle", [this](engine::SceneBuild& build) {
                           build.step([this](World& w) {
                             ++loads[2];
                             w.spawn(messageBox);
                           });
                         }});
    client.onSend = [this](const engine::net::HttpRequest& request) { sent.push_back(request); };
  }
  ~OnlineFixture() override { testing::resetDialogFlags(); }

  Template answerButton{"AnswerButton", [](Entity& root) {
                          root.add<ui::RectLayout>().sizeDelta = {140.0f, 50.0f};
                          root.add<ui::Image>();
                          root.add<ui::Button>();
                          Entity& label = root.createChild("Text");
                          label.add<ui::RectLayout>();
                          label.add<ui::Text>();
                        }};
  Template messageBox{"MessageBox", [this](Entity& root) {
                        auto& box = testing::addDialogParts<UIDialogMessage>(root);
                        Entity& panel = box.Dialog->entity();
                        box.trDialog = panel.get<ui::RectLayout>();
                        Entity& titleBar = panel.createChild("TitleBar");
                        box.trTitlebar = &titleBar.add<ui::RectLayout>();
                        Entity& title = titleBar.createChild("Title");
                        title.add<ui::RectLayout>();
                        box.Title = &title.add<ui::Text>();
                        Entity& messages = panel.createChild("Messages");
                        box.trMessages = &messages.add<ui::RectLayout>();
                        Entity& icon = messages.createChild("Icon");
                        icon.add<ui::RectLayout>();
                        box.Icon = &icon.add<ui::Image>();
                        Entity& message = messages.createChild("Message");
                        message.add<ui::RectLayout>().sizeDelta = {400.0f, 100.0f};
                        box.Message = &message.add<ui::Text>();
                        Entity& row = panel.createChild("Buttons");
                        box.trButtons = &row.add<ui::RectLayout>();
                        box.ButtonTemplate = &answerButton;
                      }};
  Template loaderDialog{"LoaderDialog", [](Entity& root) {
                          auto& loader = testing::addDialogParts<levelLoader>(root);
                          loader.dontdisable = true;  // its routines run while it is hidden
                        }};

  std::string serverUrl = "http://127.0.0.1:9/";  // set by each test before boot()
  std::function<void(World&)> menu;               // fills the menu scene
  std::map<int, int> loads;                       // scene builds by build index
  std::vector<engine::net::HttpRequest> sent;     // every request as it went out

  World world;  // after the templates: its entities refer to them while it shuts down
  engine::net::HttpClient& client = world.ensureSystem<engine::net::HttpClient>();
  engine::Prefs& prefs = world.prefs();

  void frame() {
    world.step(kFrame);
    engine::testing::pumpUntil([&] { client.poll(); }, [&] { return client.inFlightCount() == 0; }, 10.0);
  }
  void frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) frame();
  }
  template <class Done>
  bool framesUntil(Done&& done, double seconds = 5) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  // Process start: the loader scene, then the menu through the loader.
  void boot() {
    world.loadSceneNow(0);
    ASSERT_TRUE(framesUntil([&] { return world.activeSceneIndex() == 1; })) << "the menu never loaded";
  }

  // Requests to an endpoint, in the order sent.
  std::vector<engine::net::HttpRequest> sentTo(const std::string& endpoint) const {
    std::vector<engine::net::HttpRequest> found;
    for (const auto& request : sent) {
      if (request.url.ends_with("/" + endpoint)) found.push_back(request);
    }
    return found;
  }
  static engine::net::FormFields fields(std::vector<std::pair<std::string, std::string>> list) { return list; }
  // Waits for the next request to `endpoint` to have been answered (its reply handled).
  bool answered(const std::string& endpoint, size_t count = 1) {
    return framesUntil([&] { return sentTo(endpoint).size() >= count && client.inFlightCount() == 0; }) &&
           (frame(), true);
  }

  // ---- the message box ------------------------------------------------------------------
  UIDialogMessage* box() const { return UIDialogMessage::instance.get(); }
  bool boxShown() const { return UIDialogMessage::InShowing; }
  std::string boxMessage() const { return box() ? box()->Message->text : std::string(); }
  std::string boxTitle() const { return box() ? box()->Title->text : std::string(); }
  std::vector<Entity*> boxButtons() const {
    std::vector<Entity*> live;
    if (!box()) return live;
    for (Entity* child : box()->trButtons->entity().children()) {
      if (!child->destroyPending()) live.push_back(child);
    }
    return live;
  }
  std::vector<std::string> boxCaptions() const {
    std::vector<std::string> captions;
    for (Entity* button : boxButtons()) captions.push_back(button->findChild("Text")->get<ui::Text>()->text);
    return captions;
  }
  void answer(size_t index) {
    auto buttons = boxButtons();
    ASSERT_LT(index, buttons.size());
    buttons[index]->get<ui::Button>()->click();
    frame();
  }

  std::string storedSecret() const { return deviceSecret::stored(prefs); }
};

// Helpers for scene objects.
inline bool shown(const engine::Ref<Entity>& object) { return object && object->activeSelf(); }

}  // namespace kestrune::onlinetest
