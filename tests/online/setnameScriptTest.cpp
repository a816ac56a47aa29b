/*
 * Drives the dialog in which a player chooses a username. A name goes to setname.php while the
 * wait text replaces the input, and the reply either stores and shows the name or brings up an
 * error box. One test goes through the refusals and the success of the real server; the other
 * feeds made-up replies to pin down which part of the reply becomes the name.
 */
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/ui/InputField.h"
#include "online/setnameScript.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

void buildNameDialog(World& w) {
  Entity& root = w.createEntity("setname");
  auto& dialog = testing::addDialogParts<setnameScript>(root);
  Entity& panel = dialog.Dialog->entity();
  Entity& input = panel.createChild("input");
  dialog.setnameui = &input;
  dialog.usernameInput = &input.createChild("field").add<ui::InputField>();
  dialog.waittext = &panel.createChild("wait");
  // The label stands outside the dialog, so it can show the name while the dialog is closed.
  dialog.usernameText = &w.createEntity("shownName").add<ui::Text>();
  dialog.usernameText->text = "no name";
  // The dialog starts closed, so tests open it with Show().
  root.setActive(false);
}

class Username : public OnlineFixture {
 protected:
  Username() { menu = buildNameDialog; }
  // The lookup has to reach inactive entities, because the dialog is inactive before Show() and
  // after closing.
  setnameScript& dialog() { return *world.findObjectOfType<setnameScript>(true); }
  // The input panel and the wait text.
  std::vector<bool> panels() { return {shown(dialog().setnameui), shown(dialog().waittext)}; }
  // nth counts the setname.php requests since the start of the test, refused ones included.
  void send(const std::string& name, size_t nth) {
    dialog().usernameInput->setText(name);
    dialog().onSetName();
    EXPECT_EQ(panels(), (std::vector<bool>{false, true})) << "waiting";
    ASSERT_TRUE(answered("setname.php", nth));
  }
  void expectErrorBox(const std::string& message) {
    EXPECT_TRUE(boxShown());
    EXPECT_EQ(boxMessage(), message);
    EXPECT_EQ(boxTitle(), "Error");
    EXPECT_EQ(boxCaptions(), std::vector<std::string>{"ok"});
    // After an error the player can correct the name at once, without opening the dialog again.
    EXPECT_EQ(panels(), (std::vector<bool>{true, false})) << "the input again";
  }
};

TEST_F(Username, TheRealServerAcceptsANameAndRefusesWhatThePlayerMustFix) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const server::test::Player player = server.makePlayer();
  const server::test::Player rival = server.makePlayer();
  // Taken with a capital T; the player later tries "taken_1", which shows that the server ignores
  // case when it compares names.
  ASSERT_EQ(server.post("/setname.php", {{"myid", std::to_string(rival.id)}, {"username", "Taken_1"}}, rival.secret).body,
            "ok/Taken_1");
  // The secret is left out at first, to provoke the refusal for a device that is not signed in.
  prefs.setInt("myid", int(player.id));
  boot();
  dialog().Show();
  frames(0.3);
  EXPECT_EQ(panels(), (std::vector<bool>{true, false}));

  dialog().onSetName();
  frames(0.2);
  EXPECT_TRUE(sentTo("setname.php").empty()) << "an empty name sends nothing";

  send("Robo_1", 1);
  expectErrorBox("This device is not signed in to this account");  // no secret stored yet
  answer(0);
  // Stored while the menu is running. The next request gets past the sign-in check, so the secret
  // is read anew for a request and not just at start.
  prefs.setString(deviceSecret::prefsKey, player.secret);

  send("ab", 2);
  expectErrorBox("The username must be 3 to 16 characters long");
  answer(0);
  send("taken_1", 3);
  expectErrorBox("This username is taken");
  answer(0);
  // None of the three refusals may have touched the stored name or the label.
  EXPECT_FALSE(prefs.hasKey("username"));
  EXPECT_EQ(dialog().usernameText->text, "no name");

  send("Robo_1", 4);
  EXPECT_EQ(sentTo("setname.php")[3].form, fields({{"myid", std::to_string(player.id)}, {"username", "Robo_1"}}));
  EXPECT_EQ(prefs.getString("username"), "Robo_1");
  EXPECT_EQ(dialog().usernameText->text, "Robo_1");
  EXPECT_TRUE(boxShown());
  EXPECT_EQ(boxMessage(), "Your username has been set");
  EXPECT_EQ(boxTitle(), "Done!");
  EXPECT_EQ(panels(), (std::vector<bool>{false, true})) << "the wait text stays until the dialog closed";
  answer(0);
  frames(0.5);
  EXPECT_FALSE(dialog().entity().activeSelf()) << "closed";

  // The dialog closed with the wait text showing, so Show() has to bring the input back.
  dialog().Show();
  EXPECT_EQ(panels(), (std::vector<bool>{true, false})) << "opened anew";
}

TEST_F(Username, TheAcceptedNameIsTheSecondPartOfAnOkReply) {
  struct Case {
    std::string reply;
    // An empty string differs from nullopt: the reply counts as a success, but the name in it is
    // empty or missing.
    std::optional<std::string> stored;  // nullopt: an error box
  };
  const std::vector<Case> cases = {
      {"ok/Ann", "Ann"}, {"ok/na/me", "na"}, {"ok/", ""}, {"ok", ""},
      {"okay/Ann", std::nullopt}, {"ok /Ann", std::nullopt}, {"Ok/Ann", std::nullopt},
  };
  // The handler reads this variable by reference, so each case can change the answer of the one
  // running server. It is declared first in order to outlive that server.
  std::string reply;
  TestHttpServer fake([&reply](const ReceivedRequest& request) {
    return ServerReply::text(request.target == "/setname.php" ? reply : "ok");
  });
  serverUrl = fake.url();
  boot();
  size_t nth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Removes the name stored by the case before, which would otherwise hide a missing write or
    // look like a wrong one.
    prefs.deleteKey("username");
    reply = c.reply;
    dialog().Show();
    send("Anything", ++nth);
    if (c.stored) {
      // The default "(none)" tells a missing key from a stored empty name, as "ok" and "ok/" must
      // leave one.
      EXPECT_EQ(prefs.getString("username", "(none)"), *c.stored);
      EXPECT_EQ(boxMessage(), "Your username has been set");
    } else {
      EXPECT_FALSE(prefs.hasKey("username"));
      expectErrorBox(c.reply);
    }
    answer(0);
    frames(0.5);
  }
}

}  // namespace
}  // namespace kestrune::onlinetest
