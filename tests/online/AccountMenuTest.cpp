// The account in the menu of the real game against a real server, built into the game or run as
// kestrune-server: a new player gets an id, sets a username in its dialog, plays a match and sees
// it counted in the profile, then links an e-mail address that belongs to another account and
// loads that account.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "battle/jumpingScript.h"
#include "content/BattleScene.h"
#include "content/ClickAt.h"
#include "content/LoaderScene.h"
#include "content/MenuScene.h"
#include "content/Scenes.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TestHttpServer.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/UIDialogMessage.h"
#include "online/BuiltInServer.h"
#include "online/deviceSecret.h"
#include "online/matchReport.h"
#include "online/reglogScript.h"
#include "online/setnameScript.h"
#include "online/userInfoScript.h"
#include "presentation/uihelperScript.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

using engine::Entity;
namespace ui = engine::ui;

constexpr float kFrame = 1.0f / 60.0f;

enum class ServerKind { builtIn, process };

class AccountMenu : public ::testing::TestWithParam<ServerKind> {
 protected:
  AccountMenu() {
    testing::resetDialogFlags();
    directory = std::filesystem::temp_directory_path() /
                ("kestrune-account-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(directory);
  }
  ~AccountMenu() override {
    testing::resetDialogFlags();
    world.reset();
    builtIn.reset();
    process.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  void SetUp() override {
    if (GetParam() == ServerKind::builtIn) {
      auto started = BuiltInServer::start(directory / "server");
      ASSERT_TRUE(started) << started.error();
      builtIn = std::move(started).value();
      url = builtIn->url();
      port = builtIn->port();
      outbox = builtIn->outboxDirectory();
    } else {
      process = std::make_unique<ServerProcess>(directory);
      ASSERT_FALSE(process->url().empty()) << "the server printed no address";
      url = process->url();
      port = process->port();
      outbox = process->outbox();
    }
  }

  // One frame, then until every transfer has finished, so that a reply reaches its routine on
  // the next frame.
  void frame() {
    world->step(kFrame);
    auto& client = world->ensureSystem<engine::net::HttpClient>();
    engine::testing::pumpUntil([&] { client.poll(); }, [&] { return client.inFlightCount() == 0; }, 10.0);
  }
  void seconds(float s) {
    for (float t = 0; t < s; t += kFrame) frame();
  }
  template <class Done>
  bool until(Done&& done, float limit = 10.0f) {
    for (float t = 0; t < limit && !done(); t += kFrame) frame();
    return done();
  }
  bool inScene(int index, float limit = 5.0f) {
    return until([&] { return world->activeSceneIndex() == index; }, limit);
  }
  void click(const std::string& name, glm::vec2 at = {0.5f, 0.5f}) {
    kestrune::testing::clickAt(*world, name, at, kFrame);
    frame();
  }
  // Clicks a field and types into it, as the player does.
  void type(const std::string& field, const std::string& text) {
    click(field);
    ASSERT_TRUE(world->findByName(field)->get<ui::InputField>()->focused) << field;
    world->input().typeText(text);
    frame();
  }
  std::vector<std::string> profile() {
    auto* info = world->findObjectOfType<userInfoScript>();
    if (!info) return {};
    return {info->username->text, info->userxp->text, info->wins->text,
            info->kills->text,    info->damage->text, info->gamesPlayed->text};
  }
  bool dialogOpen(const UIDialogBase& dialog) {
    return dialog.entity().activeInHierarchy() && dialog.Dialog->entity().get<ui::CanvasGroup>()->alpha > 0.99f;
  }
  std::string boxMessage() const {
    return UIDialogMessage::InShowing && UIDialogMessage::instance ? UIDialogMessage::instance->Message->text : "";
  }
  void answerBox(const std::string& caption) {
    for (Entity* b : UIDialogMessage::instance->trButtons->entity().children()) {
      if (!b->destroyPending() && b->child(0)->get<ui::Text>()->text == caption) {
        b->get<ui::Button>()->click();
        frame();
        return;
      }
    }
    FAIL() << "no answer " << caption;
  }

  std::filesystem::path directory;
  std::unique_ptr<BuiltInServer> builtIn;
  std::unique_ptr<ServerProcess> process;
  std::string url;
  int port = 0;
  std::filesystem::path outbox;
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
};

TEST_P(AccountMenu, ProfileDialogsAMatchAndAnAccountSwitch) {
  // Another device's account, already linked to an address.
  const std::string address = "second@example.com";
  const server::test::Reply made = server::test::postForm(port, "/makeid.php", {{"doid", "1"}});
  ASSERT_EQ(made.status, 200);
  const std::string other = made.body;
  ASSERT_EQ(server::test::postForm(port, "/setname.php", {{"myid", other}, {"username", "Second"}}, made.secret).body,
            "ok/Second");
  ASSERT_EQ(server::test::postForm(port, "/regemail.php", {{"myid", other}, {"sendemail", address}}, made.secret).body, "ok");
  const auto firstCode = server::test::takeMailedCode(outbox, address);
  ASSERT_TRUE(firstCode);
  ASSERT_EQ(server::test::postForm(port, "/regemail.php", {{"myid", other}, {"email", address}, {"emailcode", *firstCode}},
                                   made.secret)
                .body,
            "ok/" + other);

  // A player who has played the tutorial and seen the rules: the menu asks for an id and loads
  // again with it; the profile of the new account is empty.
  world->prefs().setInt("tut", 1);
  world->prefs().setInt("rulesAccepted", 1);
  world->prefs().setString("playerName", "Pilot");
  content::SceneSettings settings;
  settings.serverUrl = url;
  settings.autopilot = true;
  content::BattleSetup small = content::battleSetup();
  small.computerRobots = 3;
  small.zone.shrinkspeed = 10;
  small.zone.zoneDamage = 80;
  settings.battle = small;
  content::registerScenes(*world, settings);
  world->loadSceneNow(content::kLoaderSceneIndex);
  ASSERT_TRUE(inScene(content::kMenuSceneIndex));
  ASSERT_TRUE(until([&] { return world->prefs().getInt("myid") > 0; })) << "an id was made";
  const int myId = world->prefs().getInt("myid");
  ASSERT_TRUE(until([&] { return profile() == std::vector<std::string>{"", "0", "0", "0", "0", "0"}; }))
      << "the profile of a new account";
  seconds(1.0f);

  // The username dialog: opened by its button, the name typed and set.
  auto* name = world->findObjectOfType<setnameScript>(true);
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->entity().activeSelf()) << "closed until asked for";
  click("setUsername");
  seconds(0.5f);
  ASSERT_TRUE(dialogOpen(*name));
  type("usernameField", "Rust_Bucket");
  click("setName");
  ASSERT_TRUE(until([&] { return boxMessage() == "Your username has been set"; }));
  EXPECT_EQ(UIDialogMessage::instance->Title->text, "Done!");
  EXPECT_EQ(profile()[0], "Rust_Bucket") << "the panel shows the accepted name";
  answerBox("ok");
  seconds(0.6f);
  EXPECT_FALSE(name->entity().activeSelf()) << "the dialog closed with the box";

  // A match: play, START, the autopilot plays it to its end, OK back to the menu.
  click("play");
  ASSERT_TRUE(inScene(content::kBattleSceneIndex));
  seconds(0.5f);
  click("start", {0.5f, 0.8f});
  auto* results = world->findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_NE(results, nullptr);
  // The player's guns get a target they cannot miss: a computer robot with one hit point left,
  // put before the player's robot again each second until the player has destroyed one. The
  // kill is counted by the game's own rules (the player's bullet ends it).
  auto* hud = world->findObjectOfType<uihelperScript>();
  ASSERT_NE(hud, nullptr);
  for (float t = 0; t < 120.0f && !results->uibutton->activeSelf(); t += 1.0f) {
    seconds(1.0f);
    if (hud->kills->text != "0" || !gameConfigs::ins || !gameConfigs::ins->isGameStarted) continue;
    Entity* player = nullptr;
    Entity* target = nullptr;
    for (Entity* robot : world->findAllWithTag("robot")) {
      auto* rc = robot->get<robotController>();
      if (!rc || robot->destroyPending()) continue;
      if (rc->botstate == robotState::player) player = robot;
      else if (!target) target = robot;
    }
    if (!player || !target) continue;
    auto* health = target->get<healthScript>();
    health->health = std::min(health->health, 1.0f);
    health->shild = 0;
    target->transform().setPosition(player->transform().position() + glm::vec3(8.0f, 0.0f, 0.0f));
  }
  ASSERT_TRUE(results->uibutton->activeSelf()) << "the match ended";
  const BattleOutcome outcome = results->result();
  seconds(3.0f);
  click("uibutton");
  ASSERT_TRUE(inScene(content::kMenuSceneIndex));
  ASSERT_TRUE(until([&] { return profile().at(5) == "1"; })) << "the match is counted";
  EXPECT_EQ(profile(), (std::vector<std::string>{"Rust_Bucket", std::to_string(outcome.xp), outcome.won ? "1" : "0",
                                                 std::to_string(outcome.kills), matchReportDamage(outcome.damage), "1"}));
  EXPECT_GT(outcome.kills, 0) << "the kills went up with the games";
  seconds(0.5f);

  // The e-mail link dialog with the other account's address: the code comes by mail, and the
  // player loads that account. The menu loads again with it.
  auto* link = world->findObjectOfType<reglogScript>(true);
  ASSERT_NE(link, nullptr);
  click("linkEmail");
  seconds(0.5f);
  ASSERT_TRUE(dialogOpen(*link));
  type("emailField", address);
  click("sendCode");
  ASSERT_TRUE(until([&] { return link->step2->activeSelf(); })) << "step 2 after the mail went out";
  const auto code = server::test::takeMailedCode(outbox, address);
  ASSERT_TRUE(code);
  seconds(0.5f);
  type("codeField", *code);
  click("confirmCode");
  ASSERT_TRUE(until([&] { return UIDialogMessage::InShowing; }));
  EXPECT_EQ(UIDialogMessage::instance->Title->text, "Load account");
  answerBox("Load account");
  ASSERT_TRUE(inScene(content::kLoaderSceneIndex, 1.0f));
  ASSERT_TRUE(inScene(content::kMenuSceneIndex));
  EXPECT_EQ(std::to_string(world->prefs().getInt("myid")), other);
  EXPECT_NE(world->prefs().getInt("myid"), myId);
  EXPECT_EQ(world->prefs().getInt("loged"), 1);
  ASSERT_TRUE(until([&] { return !profile().empty() && profile()[0] == "Second"; }));
  EXPECT_EQ(profile(), (std::vector<std::string>{"Second", "0", "0", "0", "0", "0"}));
  seconds(0.5f);
  EXPECT_EQ(world->findByName("linkEmail"), nullptr) << "a linked account has no link button";
  // The loaded account's secret came with the switch: this device may now change it.
  click("setUsername");
  seconds(0.5f);
  type("usernameField", "Second.Home");
  click("setName");
  ASSERT_TRUE(until([&] { return boxMessage() == "Your username has been set"; })) << boxMessage();
  EXPECT_EQ(profile()[0], "Second.Home");
}

INSTANTIATE_TEST_SUITE_P(Servers, AccountMenu, ::testing::Values(ServerKind::builtIn, ServerKind::process),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                           return info.param == ServerKind::builtIn ? "BuiltIn" : "Process";
                         });

}  // namespace
}  // namespace kestrune::onlinetest
