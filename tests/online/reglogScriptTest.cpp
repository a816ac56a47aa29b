/*
 * Drives the dialog that links an account to an e-mail address, in a menu built by hand. The
 * address goes to regemail.php first, then the mailed code goes to the same page. The reply to the
 * code decides between a link to the current account and an offer to load another one. Some tests
 * use the real server and its mailed codes; others use a fake server for reply texts the real one
 * does not give. The stored "loged", "myid" and device secret show what the dialog changed.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/ui/InputField.h"
#include "engine/util/Log.h"
#include "online/reglogScript.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

constexpr const char* kLinked =
    "Your game account is now connected with your email and all of your progress will be saved";
constexpr const char* kSwitch =
    "Do you want to load the existing game account connected with this email? (The current progress will be lost)";
constexpr const char* kAddress = "pilot@example.com";

// The e-mail link dialog in the menu, as the scene lays it out, and the menu button that opens it.
void buildLinkDialog(World& w) {
  Entity& root = w.createEntity("reglog");
  auto& dialog = testing::addDialogParts<reglogScript>(root);
  // The steps and the wait text hang below the panel, while reglogScript itself sits on the root
  // entity.
  Entity& panel = dialog.Dialog->entity();
  Entity& step1 = panel.createChild("step1");
  dialog.step1 = &step1;
  dialog.emailfield = &step1.createChild("email").add<ui::InputField>();
  Entity& step2 = panel.createChild("step2");
  dialog.step2 = &step2;
  dialog.codefield = &step2.createChild("code").add<ui::InputField>();
  dialog.waittext = &panel.createChild("wait");
  Entity& open = w.createEntity("openLink");
  open.add<ui::Image>();
  // Capturing the reference is fine after this function returns, because it refers to the
  // component in the scene and not to a local object.
  open.add<ui::Button>().addListener([&dialog] { dialog.show(); });
  // The script needs this entity to remove the button once the account is linked, which is what
  // openButtonPresent() looks for.
  dialog.logregbutton = &open;
}

class EmailLink : public OnlineFixture {
 protected:
  // Set in the constructor so that the builder is in place before a test loads the menu.
  EmailLink() { menu = buildLinkDialog; }

  // Looks the component up on each call, because a reload of the menu replaces it. The lookup has
  // to find it on an inactive entity too, since tests ask for it after the dialog has closed.
  reglogScript& dialog() { return *world.findObjectOfType<reglogScript>(true); }
  // An active entity is not enough: the fade-in must be finished as well, so callers run some
  // frames first.
  bool dialogOpen() { return dialog().entity().activeSelf() && dialog().Dialog->entity().get<ui::CanvasGroup>()->alpha > 0.99f; }
  bool openButtonPresent() { return world.findByName("openLink") != nullptr; }
  // Which of step 1, step 2 and the wait text are shown.
  std::vector<bool> panels() { return {shown(dialog().step1), shown(dialog().step2), shown(dialog().waittext)}; }
  // Opens the dialog by way of the menu button, which must still exist. The frames let the fade-in
  // finish.
  void open() {
    world.findByName("openLink")->get<ui::Button>()->click();
    frames(0.3);
  }
  // nth counts the regemail.php requests of the whole test, address and code requests together.
  // After one refused address, the next call therefore passes 2.
  void sendAddress(const std::string& address, size_t nth = 1) {
    dialog().emailfield->setText(address);
    dialog().onEmail();
    // Checked before a frame runs: the switch to the wait text happens inside onEmail() itself.
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, true})) << "waiting";
    ASSERT_TRUE(answered("regemail.php", nth));
  }
  void sendCode(const std::string& code, size_t nth) {
    dialog().codefield->setText(code);
    dialog().onCode();
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, true})) << "waiting";
    ASSERT_TRUE(answered("regemail.php", nth));
  }
  // Call this before boot(), so that the menu starts with this player's id.
  void useStoredPlayer(const server::test::Player& player) {
    prefs.setInt("myid", int(player.id));
    prefs.setString(deviceSecret::prefsKey, player.secret);
  }
  void expectErrorBox(const std::string& message) {
    EXPECT_TRUE(boxShown());
    EXPECT_EQ(boxMessage(), message);
    EXPECT_EQ(boxTitle(), "Error");
    EXPECT_EQ(boxCaptions(), std::vector<std::string>{"ok"});
  }
};

// Goes through the link in one session, mistakes included: empty address, refused address, empty
// code, wrong code, right code. The requests are numbered through, which also proves that the
// empty inputs sent nothing.
TEST_F(EmailLink, TheWholeLinkThroughTheDialogWithTheMailedCode) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const server::test::Player player = server.makePlayer();
  useStoredPlayer(player);
  const std::string id = std::to_string(player.id);
  boot();
  ASSERT_TRUE(openButtonPresent()) << "not linked yet";
  open();
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));

  dialog().onEmail();
  frames(0.2);
  EXPECT_TRUE(sentTo("regemail.php").empty()) << "an empty address sends nothing";

  // An address the server refuses: its words in an error box, step 1 again.
  sendAddress("not an address");
  expectErrorBox("Please enter a valid e-mail address");
  EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));
  // Presses the box's first button, here "ok", so that the next check of boxShown() starts from a
  // closed box.
  answer(0);

  sendAddress(kAddress, 2);
  EXPECT_EQ(sentTo("regemail.php")[1].form, fields({{"myid", id}, {"sendemail", kAddress}}));
  EXPECT_FALSE(boxShown());
  EXPECT_EQ(panels(), (std::vector<bool>{false, true, false})) << "the code step";
  const std::optional<std::string> code = server.takeCode(kAddress);
  ASSERT_TRUE(code);

  dialog().onCode();
  frames(0.2);
  EXPECT_EQ(sentTo("regemail.php").size(), 2u) << "an empty code sends nothing";

  std::string wrong = *code;
  // Raises the first digit by one and turns 9 into 0, so 482913 becomes 582913 and 982913 becomes
  // 082913. The result is still all digits and is sure to differ from the mailed code.
  wrong[0] = wrong[0] == '9' ? '0' : char(wrong[0] + 1);
  sendCode(wrong, 3);
  expectErrorBox("The code is wrong");
  EXPECT_EQ(panels(), (std::vector<bool>{false, true, false})) << "the code step again";
  answer(0);

  sendCode(*code, 4);
  // The code request repeats the address from step 1, so the dialog has to remember it between the
  // two steps.
  EXPECT_EQ(sentTo("regemail.php")[3].form, fields({{"myid", id}, {"email", kAddress}, {"emailcode", *code}}));
  EXPECT_TRUE(boxShown());
  EXPECT_EQ(boxMessage(), kLinked);
  EXPECT_EQ(boxTitle(), "Done!");
  EXPECT_EQ(boxCaptions(), std::vector<std::string>{"ok"});
  // The link is stored and the button removed while the box is still open; the answer to the box
  // merely closes the dialog.
  EXPECT_EQ(prefs.getInt("loged"), 1);
  EXPECT_FALSE(openButtonPresent()) << "the dialog can no longer be opened";
  EXPECT_EQ(prefs.getInt("myid"), player.id) << "the same account";
  EXPECT_EQ(storedSecret(), player.secret);
  EXPECT_TRUE(dialogOpen()) << "until the box is answered";

  answer(0);
  frames(0.5);
  EXPECT_FALSE(dialog().entity().activeSelf()) << "closed";
}

TEST_F(EmailLink, BackForgetsTheAddressAndReturnsToTheFirstStep) {
  TestHttpServer fake;  // answers "ok" to everything
  serverUrl = fake.url();
  boot();
  open();
  sendAddress(kAddress);
  ASSERT_EQ(panels(), (std::vector<bool>{false, true, false}));
  dialog().onback();
  // The remembered address must go along with the visible text, or a later code request could
  // carry the old one.
  EXPECT_EQ(dialog().userEmail, "");
  EXPECT_EQ(dialog().emailfield->text, "");
  EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));
  frames(0.3);
  EXPECT_TRUE(dialogOpen());
}

TEST_F(EmailLink, TheOpeningButtonGoesOnlyOnceTheAccountIsLinked) {
  // The unlinked case has to come first, because the preferences last from one menu load to the
  // next and "loged" is not removed again.
  for (bool linked : {false, true}) {
    if (linked) prefs.setInt("loged", 1);
    world.loadSceneNow(1);
    frames(0.1);
    EXPECT_EQ(openButtonPresent(), !linked) << (linked ? "\"loged\" present" : "no \"loged\" and no id");
  }
}

// An address that belongs to another account: the player may load that account or keep this one.
class AccountSwitch : public EmailLink, public ::testing::WithParamInterface<int> {};

// Covers the three ways out of the offer. Loading must replace id and secret together, while both
// other ways must leave the player's own account untouched.
TEST_P(AccountSwitch, LoadsTheOtherAccountWithItsNewSecretOnlyWhenThePlayerSaysSo) {
  const int choice = GetParam();  // 0 "Load account", 1 "Cancel", -1 closed otherwise
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const server::test::Player other = server.makePlayer();
  // Links the address to the other account directly at the server, so that the dialog's own
  // attempt meets an address already in use.
  ASSERT_EQ(server.sendCode(other, kAddress).body, "ok");
  ASSERT_EQ(server.confirm(other, kAddress, server.takeCode(kAddress).value()).body, "ok/" + std::to_string(other.id));
  const server::test::Player me = server.makePlayer();
  useStoredPlayer(me);

  // Starts before boot(), so the later search for the secret covers the log of the whole session.
  engine::log::Capture log;
  boot();
  open();
  sendAddress(kAddress);
  // A second code, mailed for this player's request; the first one was used up by the other
  // account.
  sendCode(server.takeCode(kAddress).value(), 2);
  ASSERT_TRUE(boxShown());
  EXPECT_EQ(boxMessage(), kSwitch);
  EXPECT_EQ(boxTitle(), "Load account");
  EXPECT_EQ(boxCaptions(), (std::vector<std::string>{"Load account", "Cancel"}));
  EXPECT_EQ(prefs.getInt("myid"), me.id) << "nothing changes before the answer";
  EXPECT_FALSE(prefs.hasKey("loged"));

  // Closes the box without a button press, which must have the same effect as "Cancel".
  if (choice < 0) {
    UIDialogMessage::Hide();
    frame();
  } else {
    answer(size_t(choice));
  }
  frames(0.5);
  if (choice == 0) {
    EXPECT_EQ(prefs.getInt("myid"), other.id);
    EXPECT_EQ(prefs.getInt("loged"), 1);
    const std::string secret = storedSecret();
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_NE(secret, me.secret);
    EXPECT_NE(secret, other.secret) << "a secret of its own for this device";
    // boot() loaded scene 0 once, so 2 means one reload.
    EXPECT_EQ(loads[0], 2) << "scene 0 reloads";
    ASSERT_TRUE(framesUntil([&] { return loads[1] == 2; })) << "and the loader continues to the menu";
    frame();
    EXPECT_FALSE(openButtonPresent()) << "the new menu's button is gone too";
    EXPECT_FALSE(log.contains(secret)) << "the device secret never reaches the log";
    // The stored secret is the one the server gave this device for the other account.
    EXPECT_EQ(server.post("/setname.php", {{"myid", std::to_string(other.id)}, {"username", "Switched"}}, secret).body,
              "ok/Switched");
  } else {
    EXPECT_EQ(prefs.getInt("myid"), me.id);
    EXPECT_EQ(storedSecret(), me.secret);
    EXPECT_FALSE(prefs.hasKey("loged"));
    EXPECT_TRUE(openButtonPresent());
    EXPECT_EQ(loads[0], 1) << "no reload";
    EXPECT_FALSE(dialog().entity().activeSelf()) << "the dialog closed";
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, AccountSwitch, ::testing::Values(0, 1, -1));

// Reply texts the real server does not give, from a fake one; the stored id is 12.
struct LinkCase {
  // One pair of replies and the result expected from it, for the address request and the code
  // request in turn.
  std::string sendReply;
  std::string confirmReply;  // empty: the address step already fails
  // The error outcomes name the step whose reply is refused; the last two tell whether the id in
  // the reply is the stored one.
  enum Outcome { sendError, confirmError, linked, switchOffer } outcome;
};

// Shows the reply in test names instead of raw bytes.
inline void PrintTo(const LinkCase& c, std::ostream* out) { *out << '"' << c.sendReply << "\" / \"" << c.confirmReply << '"'; }

class LinkReplies : public EmailLink, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkReplies, OnlyTheExactSuccessFormsCountEverythingElseIsShownVerbatim) {
  const LinkCase& c = GetParam();
  TestHttpServer fake([&c](const ReceivedRequest& request) {
    if (request.target != "/regemail.php") return ServerReply::text("ok");
    // Both steps post to the same page. The field sendemail occurs in the address request alone,
    // so it tells them apart.
    return ServerReply::text(request.body.find("sendemail=") != std::string::npos ? c.sendReply : c.confirmReply);
  });
  serverUrl = fake.url();
  prefs.setInt("myid", 12);
  boot();
  open();
  sendAddress(kAddress);
  if (c.outcome == LinkCase::sendError) {
    // The reply appears in the box unchanged, line breaks and blanks included.
    expectErrorBox(c.sendReply);
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));
    // The code step was not reached, so there is nothing more to check.
    return;
  }
  ASSERT_FALSE(boxShown());
  // The fake server does not look at the code, so its value is free as long as it is not empty.
  sendCode("123456", 2);
  switch (c.outcome) {
    case LinkCase::confirmError:
      expectErrorBox(c.confirmReply);
      EXPECT_EQ(panels(), (std::vector<bool>{false, true, false}));
      EXPECT_FALSE(prefs.hasKey("loged"));
      break;
    case LinkCase::linked:
      EXPECT_EQ(boxMessage(), kLinked);
      EXPECT_EQ(prefs.getInt("loged"), 1);
      break;
    // The box is left unanswered: the offer alone must not mark the account as linked.
    case LinkCase::switchOffer:
      EXPECT_EQ(boxMessage(), kSwitch);
      EXPECT_FALSE(prefs.hasKey("loged"));
      break;
    case LinkCase::sendError:
      break;
  }
  // Holds even for "ok/13": the id from the reply is not stored before the player agrees.
  EXPECT_EQ(prefs.getInt("myid"), 12);
}

// The address step wants exactly "ok", so "ok\n" fails. The code step wants "ok" before the slash
// and a number after it. White space around the number and further parts do not matter, so
// "ok/12\n" and "ok/12/more" link id 12. "ok/13" names another account and brings the offer, while
// a missing or unreadable id is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkReplies,
    ::testing::Values(LinkCase{"ok\n", "", LinkCase::sendError}, LinkCase{" ok", "", LinkCase::sendError},
                      LinkCase{"ok ", "", LinkCase::sendError}, LinkCase{"OK", "", LinkCase::sendError},
                      LinkCase{"ok/", "", LinkCase::sendError}, LinkCase{"", "", LinkCase::sendError},
                      LinkCase{"ok", "ok/12", LinkCase::linked}, LinkCase{"ok", "ok/12\n", LinkCase::linked},
                      LinkCase{"ok", "ok/12/more", LinkCase::linked}, LinkCase{"ok", "ok/13", LinkCase::switchOffer},
                      LinkCase{"ok", "ok", LinkCase::confirmError}, LinkCase{"ok", "ok/abc", LinkCase::confirmError},
                      LinkCase{"ok", "ok /12", LinkCase::confirmError}, LinkCase{"ok", "OK/12", LinkCase::confirmError},
                      LinkCase{"ok", "The code is wrong", LinkCase::confirmError}));

}  // namespace
}  // namespace kestrune::onlinetest
