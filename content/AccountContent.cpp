/*
 * Builds the account widgets of the main menu and connects them to the scripts of online/. Each
 * builder creates the entities, adds the script and fills the script's references to the texts,
 * fields and panels it works on. Button handlers hold an engine::Ref to their script and test it,
 * so a press after the script is gone does nothing. buildAccount fixes the order: the profile
 * panel comes first because the username dialog needs its name text, and the dialogs come before
 * the buttons that open them. The update prompt is independent of the rest, with a canvas and a
 * script of its own.
 */
#include "content/AccountContent.h"

#include <string>

#include "content/Scenes.h"
#include "content/UiBuilders.h"
#include "engine/render/UiMask.h"
#include "engine/system/Application.h"
#include "engine/ui/InputField.h"
#include "frontend/closeOnBack.h"
#include "online/checkversion.h"
#include "online/reglogScript.h"
#include "online/setnameScript.h"
#include "online/userInfoScript.h"

namespace kestrune::content {
namespace {

namespace ui = engine::ui;

constexpr int kUpdateCanvasOrder = 45;   // over the menu and its rules panel
constexpr int kAccountCanvasOrder = 50;  // the account dialogs, over the update prompt
constexpr float kRowHeight = 36.0f;
constexpr size_t kLongestAddress = 254;  // what the server accepts
constexpr size_t kCodeDigits = 6;
constexpr size_t kLongestUsername = 16;

// Hides its dialog once the dialog's own components have had their first frame (the e-mail
// dialog removes the menu's link button then, for an account linked before), so the dialog
// waits closed until a button opens it.
class startsClosed : public engine::Component {
 public:
  void onFirstFrame() override { entity().setActive(false); }
};

// A caption with its value on one row; the value is what the server fills.
ui::Text& addProfileRow(engine::Entity& panel, const std::string& name, const char* caption, const Place& place,
                        float captionWidth) {
  // The row takes the name with "Row" added and the value text keeps the bare name, so "wins" sits
  // inside "winsRow".
  engine::Entity& row = addRect(panel, name + "Row", place);
  ui::Text& label =
      addLabel(row, "caption", caption, {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {captionWidth, kRowHeight}}, "caption");
  label.align = ui::TextAlign::left;
  label.color = theme().colour("textMuted");
  // The value is anchored to the right edge and takes what the caption leaves: in a 155 wide row
  // with an 84 wide caption that is 71.
  ui::Text& value = addLabel(row, name, "",
                             {{1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {place.size.x - captionWidth, kRowHeight}},
                             "caption");
  value.align = ui::TextAlign::right;
  value.wrap = false;
  value.entity().add<engine::UiMask>();  // a long value is cut at its column, not drawn over the caption
  return value;
}

// Name across the whole panel, then experience, wins, kills, damage and games in two columns.
userInfoScript& buildProfilePanel(engine::Entity& canvas) {
  // The height is four rows of 36 plus 10 above and below, 164 in all: one row for the name and
  // three for the five values in pairs.
  engine::Entity& panel =
      addCard(canvas, "profilePanel", {kTopLeft, kTopLeft, {20.0f, -20.0f}, {340.0f, 20.0f + 4.0f * kRowHeight}});
  userInfoScript& info = panel.add<userInfoScript>();
  info.username = &addProfileRow(panel, "username", "Name", {kTopLeft, kTopLeft, {10.0f, -10.0f}, {320.0f, kRowHeight}}, 84.0f);
  const char* names[] = {"userxp", "wins", "kills", "damage", "gamesPlayed"};
  const char* captions[] = {"XP", "Wins", "Kills", "Damage", "Games"};
  // Holds the addresses of the script's own references, so the loop fills those fields directly.
  // The three arrays are matched by index and must keep the same order and length.
  engine::Ref<ui::Text>* values[] = {&info.userxp, &info.wins, &info.kills, &info.damage, &info.gamesPlayed};
  for (int i = 0; i < 5; ++i) {
    // The caption column is as wide as "Damage" at this size needs, the value takes the rest.
    const float x = 10.0f + 165.0f * float(i % 2);
    // The column comes from i % 2 and the row from i / 2, one row further down for the name.
    // Damage, i = 3, gets x = 10 + 165 = 175 and y = -10 - 36 * 2 = -82.
    const float y = -10.0f - kRowHeight * float(1 + i / 2);
    *values[i] = &addProfileRow(panel, names[i], captions[i], {kTopLeft, kTopLeft, {x, y}, {155.0f, kRowHeight}}, 84.0f);
  }
  return info;
}

// A one-line text field: a light box with dark text.
ui::InputField& addField(engine::Entity& parent, const std::string& name, const Place& place, const std::string& placeholder,
                         size_t limit) {
  ui::Image& face = addImage(parent, name, place, "field");
  face.cornerRadius = theme().smallCornerRadius;
  engine::Entity& box = face.entity();
  ui::InputField& field = box.add<ui::InputField>();
  field.placeholder = placeholder;
  field.characterLimit = limit;
  // The text is smaller than its box by 20 in width and 6 in height, so a 480 x 52 field leaves
  // 460 x 46, a rim of 10 at the sides and 3 above and below.
  field.textDisplay = &addLabel(box, "Text", "", {kCenter, kCenter, {0.0f, 0.0f}, {place.size.x - 20.0f, place.size.y - 6.0f}}, "body");
  field.textDisplay->color = theme().colour("fieldText");
  makeFieldReachable(field);
  return field;
}

// A dialog's root on the account canvas, with its title and a close button in the corner.
template <class D>
D& addAccountDialog(engine::Entity& canvas, const std::string& name, const std::string& title, glm::vec2 size) {
  // D must have a Dialog member and a _Hide method. addDialogParts has to set Dialog, because the
  // title and the close button are hung on its entity.
  engine::Entity& root = canvas.createChild(name);
  D& dialog = addDialogParts<D>(root, size);
  engine::Entity& panel = dialog.Dialog->entity();
  // The centred title leaves 50 free on either side; the close button takes 42 of that on the
  // right, 36 for itself and 6 to the edge.
  ui::Text& caption = addLabel(panel, "title", title, {kTop, kTop, {0.0f, -18.0f}, {size.x - 100.0f, 44.0f}}, "title");
  caption.bold = true;
  caption.color = theme().colour("accent");
  const engine::Ref<D> self(&dialog);
  addButton(panel, "closeDialog", "X", {kTopRight, kTopRight, {-6.0f, -6.0f}, {36.0f, 36.0f}}, [self] {
    if (self) self->_Hide();
  });
  return dialog;
}

// Gives back the entity and not the text, so that a caller can switch the whole object on and off.
engine::Entity& addWaitText(engine::Entity& panel) {
  return addLabel(panel, "waittext", "Please wait...", {kCenter, kCenter, {0.0f, -10.0f}, {400.0f, 50.0f}}, "label").entity();
}

// Two steps: the address, then the code the server mailed to it.
reglogScript& buildEmailDialog(engine::Entity& canvas) {
  const glm::vec2 size{600.0f, 360.0f};
  reglogScript& dialog = addAccountDialog<reglogScript>(canvas, "emailDialog", "Link your e-mail", size);
  engine::Entity& panel = dialog.Dialog->entity();
  const engine::Ref<reglogScript> self(&dialog);
  // The area leaves room for the title: 270 high in a 360 high panel and moved down by 30, it
  // starts 75 below the panel's top, while the title ends at 18 + 44 = 62.
  const Place area{kCenter, kCenter, {0.0f, -30.0f}, {size.x - 40.0f, size.y - 90.0f}};
  const Place hint{kTop, kTop, {0.0f, 0.0f}, {size.x - 60.0f, 64.0f}};
  const Place field{kTop, kTop, {0.0f, -84.0f}, {480.0f, 52.0f}};

  // Both steps fill the same area and share the placements above, so only one of them should be
  // active at a time, and the hint and the field keep their place when the step changes.
  engine::Entity& step1 = addRect(panel, "step1", area);
  addLabel(step1, "hint", "Enter your e-mail address. We will mail you a code that links this account to it.", hint, "body")
      .color = theme().colour("textMuted");
  dialog.emailfield = &addField(step1, "emailField", field, "name@example.com", kLongestAddress);
  addButton(step1, "sendCode", "Send code", {kBottomCenter, kBottomCenter, {0.0f, 10.0f}, {220.0f, 60.0f}}, [self] {
    if (self) self->onEmail();
  }, ButtonKind::primary);
  dialog.step1 = &step1;

  engine::Entity& step2 = addRect(panel, "step2", area);
  addLabel(step2, "hint", "Enter the code from the e-mail we sent you.", hint, "body").color = theme().colour("textMuted");
  dialog.codefield = &addField(step2, "codeField", field, "6-digit code", kCodeDigits);
  addButton(step2, "back", "Back", {kBottomCenter, kBottomCenter, {-125.0f, 10.0f}, {200.0f, 60.0f}}, [self] {
    if (self) self->onback();
  });
  addButton(step2, "confirmCode", "Confirm", {kBottomCenter, kBottomCenter, {125.0f, 10.0f}, {200.0f, 60.0f}}, [self] {
    if (self) self->onCode();
  }, ButtonKind::primary);
  step2.setActive(false);
  dialog.step2 = &step2;

  // A child of the panel and not of a step, so it can show while both steps are hidden.
  dialog.waittext = &addWaitText(panel);
  dialog.waittext->setActive(false);
  return dialog;
}

// shownName is the text of the profile panel, on another canvas. The script gets a reference to
// that same text, so the name is not held in a second label that could fall out of step.
setnameScript& buildUsernameDialog(engine::Entity& canvas, ui::Text& shownName) {
  const glm::vec2 size{560.0f, 300.0f};
  setnameScript& dialog = addAccountDialog<setnameScript>(canvas, "usernameDialog", "Username", size);
  engine::Entity& panel = dialog.Dialog->entity();
  const engine::Ref<setnameScript> self(&dialog);
  engine::Entity& input = addRect(panel, "setnameui", {kCenter, kCenter, {0.0f, -30.0f}, {size.x - 40.0f, size.y - 90.0f}});
  addLabel(input, "hint", "3 to 16 letters, digits, _ - or .", {kTop, kTop, {0.0f, 0.0f}, {size.x - 60.0f, 40.0f}}, "body").color =
      theme().colour("textMuted");
  dialog.usernameInput = &addField(input, "usernameField", {kTop, kTop, {0.0f, -56.0f}, {400.0f, 52.0f}}, "Your username",
                                   kLongestUsername);
  addButton(input, "setName", "Set", {kBottomCenter, kBottomCenter, {0.0f, 10.0f}, {200.0f, 60.0f}}, [self] {
    if (self) self->onSetName();
  }, ButtonKind::primary);
  dialog.setnameui = &input;
  dialog.usernameText = &shownName;
  dialog.waittext = &addWaitText(panel);
  dialog.waittext->setActive(false);
  return dialog;
}

// The prompt the version check shows when the server announces a newer version.
void buildUpdatePrompt(engine::World& world, const SceneSettings& settings) {
  engine::Entity& canvas = makeCanvas(world, "updateCanvas", kUpdateCanvasOrder);
  // The check sits on the canvas, which stays active, and not on the prompt, which is switched off
  // at the end of this function.
  checkversion& check = canvas.add<checkversion>();
  check.gameversion = settings.gameVersion;
  // The market scheme opens the Android store app. The identifier is that of the running
  // application, so a build with another identifier leads to its own page.
  check.marketurl = "market://details?id=" + engine::system::applicationIdentifier();
  check.storeWebBase = settings.storeWebBase;

  engine::Entity& prompt = canvas.createChild("updatePrompt");
  stretchRect(prompt);
  prompt.add<ui::Image>().color = theme().colour("scrim");  // takes the presses meant for the menu
  closeOnBack& closing = prompt.add<closeOnBack>();
  closing.layer = kUpdateCanvasOrder;
  engine::Entity& box = addImage(prompt, "box", {kCenter, kCenter, {0.0f, 0.0f}, {600.0f, 260.0f}}).entity();
  ui::Text& heading = addLabel(box, "title", "Update available", {kTop, kTop, {0.0f, -20.0f}, {540.0f, 44.0f}}, "title");
  heading.bold = true;
  heading.color = theme().colour("accent");
  addLabel(box, "text", "A new version of Kestrune is waiting for you in the store.", {kCenter, kCenter, {0.0f, 16.0f}, {540.0f, 70.0f}},
           "body");
  const engine::Ref<checkversion> update(&check);
  addButton(box, "update", "Update", {kBottomCenter, kBottomCenter, {-120.0f, 24.0f}, {200.0f, 60.0f}}, [update] {
    if (update) update->onButtonUpdate();
  }, ButtonKind::primary);
  const engine::Ref<closeOnBack> later(&closing);
  // Closing goes through the prompt's closeOnBack component, so the button needs no hiding code of
  // its own.
  addButton(box, "later", "Later", {kBottomCenter, kBottomCenter, {120.0f, 24.0f}, {200.0f, 60.0f}}, [later] {
    if (later) later->close();
  });
  // Switched off only once it is complete; the check keeps a reference to it in activeupdate.
  prompt.setActive(false);
  check.activeupdate = &prompt;
}

}  // namespace

void buildAccount(engine::World& world, engine::Entity& menuCanvas, const SceneSettings& settings) {
  userInfoScript& profile = buildProfilePanel(menuCanvas);

  engine::Entity& canvas = makeCanvas(world, "accountCanvas", kAccountCanvasOrder);
  reglogScript& link = buildEmailDialog(canvas);
  // Dereferences the name text, so buildProfilePanel must have set it by now.
  setnameScript& name = buildUsernameDialog(canvas, *profile.username);
  const engine::Ref<reglogScript> openLink(&link);
  const engine::Ref<setnameScript> openName(&name);
  // Below the player-name field, side by side.
  ui::Button& linkButton =
      addButton(menuCanvas, "linkEmail", "Link e-mail", {kTopLeft, kTopLeft, {20.0f, -254.0f}, {165.0f, 50.0f}}, [openLink] {
        if (openLink) openLink->show();
      });
  // Dialog and button refer to each other: the button's handler needs the finished dialog, so the
  // dialog learns of its button only here.
  link.logregbutton = &linkButton.entity();
  // Starts 10 to the right of the first button, at 20 + 165 + 10 = 195, and ends at 360, level
  // with the right edge of the profile panel.
  addButton(menuCanvas, "setUsername", "Username", {kTopLeft, kTopLeft, {195.0f, -254.0f}, {165.0f, 50.0f}}, [openName] {
    if (openName) openName->Show();
  });
  // Added after the dialogs' own scripts so that its first frame comes after theirs. Switching the
  // dialogs off right here instead would hide them before those scripts had run.
  link.entity().add<startsClosed>();
  name.entity().add<startsClosed>();

  buildUpdatePrompt(world, settings);
}

}  // namespace kestrune::content
