#include "content/UiBuilders.h"

#include <algorithm>
#include <vector>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "frontend/UIDialogBattleResult.h"
#include "online/matchReport.h"
#include "frontend/CountUpText.h"
#include "frontend/UIDialogMessage.h"
#include "presentation/AudioHandler.h"
#include "presentation/uihelperScript.h"

namespace kestrune::content {
namespace {

namespace ui = engine::ui;

// Message box geometry, canvas units.
constexpr float kBoxWidth = 600.0f;
constexpr float kTitleBarHeight = 44.0f;
constexpr float kButtonRowHeight = 64.0f;
constexpr float kBoxSpacing = 10.0f;
constexpr int kDialogCanvasOrder = 50;   // above the scene's own canvases
constexpr int kMessageCanvasOrder = 60;  // above every dialog

// Result dialog geometry, canvas units.
constexpr glm::vec2 kResultPanel{640.0f, 600.0f};
constexpr int kEndTableRows = 5;
constexpr float kRowHeight = 34.0f;
// Real seconds from the filled dialog to its first figure's count, and between two figures: as
// the lines pop in.
constexpr float kCountDelay = 0.6f;
constexpr float kCountStep = 0.4f;
// Held far outside the canvas until ShowProcess puts the dialog at its place.
constexpr glm::vec3 kOutOfView{0.0f, 4000.0f, 0.0f};

// Lays the answer buttons of a message box side by side, centred in their row, after the frame's
// work has made them: the copies all keep the template's own place.
class ButtonRowLayout : public engine::Component {
 public:
  static constexpr float kGap = 20.0f;  // canvas units between neighbours

  void onAfterFrame() override {
    auto* row = get<ui::RectLayout>();
    if (!row) return;
    std::vector<ui::RectLayout*> buttons;
    for (engine::Entity* child : entity().children()) {
      if (child->destroyPending() || !child->activeSelf()) continue;
      if (auto* rect = child->get<ui::RectLayout>()) buttons.push_back(rect);
    }
    if (buttons.empty()) return;
    const float count = float(buttons.size());
    // Buttons narrow when the row cannot hold them at their own width.
    const float width = std::min(buttons.front()->size().x, (row->size().x - kGap * (count - 1.0f)) / count);
    const float total = width * count + kGap * (count - 1.0f);
    for (size_t i = 0; i < buttons.size(); ++i) {
      ui::RectLayout& rect = *buttons[i];
      rect.anchorMin = rect.anchorMax = rect.pivot = kCenter;
      rect.setSize({width, rect.size().y});
      rect.setAnchoredPosition({-total / 2.0f + width / 2.0f + float(i) * (width + kGap), 0.0f});
    }
  }
};

}  // namespace

engine::Entity& makeCanvas(engine::World& world, const std::string& name, int sortingOrder) {
  engine::Entity& root = world.createEntity(name);
  ui::Canvas& canvas = root.add<ui::Canvas>();
  canvas.sortingOrder = sortingOrder;
  canvas.fitScreen = true;  // corner elements stay in their corners at 4:3
  return root;
}

ui::RectLayout& placeRect(engine::Entity& entity, const Place& place) {
  ui::RectLayout* rect = entity.get<ui::RectLayout>();
  if (!rect) rect = &entity.add<ui::RectLayout>();
  rect->anchorMin = place.anchor;
  rect->anchorMax = place.anchor;
  rect->pivot = place.pivot;
  rect->sizeDelta = place.size;
  rect->setAnchoredPosition(place.position);
  return *rect;
}

ui::RectLayout& stretchRect(engine::Entity& entity) {
  ui::RectLayout* rect = entity.get<ui::RectLayout>();
  if (!rect) rect = &entity.add<ui::RectLayout>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->pivot = {0.5f, 0.5f};
  rect->sizeDelta = {0.0f, 0.0f};
  rect->setAnchoredPosition({0.0f, 0.0f});
  return *rect;
}

engine::Entity& addRect(engine::Entity& parent, const std::string& name, const Place& place) {
  engine::Entity& child = parent.createChild(name);
  placeRect(child, place);
  return child;
}

ui::Text& addText(engine::Entity& parent, const std::string& name, const std::string& text) {
  ui::Text& label = parent.createChild(name).add<ui::Text>();
  label.text = text;
  return label;
}

ui::Text& addLabel(engine::Entity& parent, const std::string& name, const std::string& text, const Place& place,
                   std::string_view typeSize) {
  ui::Text& label = addRect(parent, name, place).add<ui::Text>();
  label.text = text;
  label.fontSize = theme().fontSize(typeSize);
  label.color = theme().colour("text");
  label.raycastTarget = false;  // labels never swallow a press meant for what lies below
  return label;
}

ui::Image& addImage(engine::Entity& parent, const std::string& name, const Place& place, std::string_view colour,
                    bool rounded) {
  ui::Image& image = addRect(parent, name, place).add<ui::Image>();
  image.color = theme().colour(colour);
  if (rounded) image.cornerRadius = theme().cornerRadius;
  return image;
}

engine::Entity& addCard(engine::Entity& parent, const std::string& name, const Place& place) {
  ui::Image& card = addImage(parent, name, place, "card");
  card.raycastTarget = false;
  // The edge is a second image on the card itself, drawn over its face.
  ui::Image& ring = card.entity().add<ui::Image>();
  ring.color = theme().colour("cardEdge");
  ring.cornerRadius = theme().cornerRadius;
  ring.outline = true;
  ring.raycastTarget = false;
  return card.entity();
}

engine::Entity& addHeadedPanel(engine::Entity& parent, const std::string& name, const std::string& title,
                               const Place& place) {
  engine::Entity& panel = addCard(parent, name, place);
  const float header = theme().space(5);
  ui::Image& strip = addImage(panel, "header", {kTop, kTop, {0.0f, 0.0f}, {place.size.x, header}}, "panelHeader");
  strip.raycastTarget = false;
  ui::Text& caption = addLabel(strip.entity(), "title", title,
                               {kCenter, kCenter, {0.0f, 0.0f}, {place.size.x - theme().space(4), header}}, "body");
  caption.bold = true;
  caption.align = ui::TextAlign::left;
  caption.color = theme().colour("accent");
  return panel;
}

void styleButton(ui::Button& button, ButtonKind kind) {
  const Theme& t = theme();
  engine::Entity& entity = button.entity();
  const bool primary = kind == ButtonKind::primary;
  ui::Image* face = entity.get<ui::Image>();
  if (!face) face = &entity.add<ui::Image>();
  face->color = primary ? t.button.primary : t.button.normal;
  face->cornerRadius = t.cornerRadius;
  button.pressedTint = t.button.pressedTint;
  button.preferFocus = primary;
  if (engine::Entity* text = entity.findChild("Text")) {
    if (auto* label = text->get<ui::Text>()) {
      label->color = primary ? t.button.primaryText : t.button.text;
      label->fontSize = t.fontSize(primary ? "title" : "button");
      label->bold = primary;
    }
  }
  // The state looks lie over the face and never take a press themselves.
  auto overlay = [&](const char* name, const glm::vec4& colour, bool outline) -> ui::Image& {
    engine::Entity* e = entity.findChild(name);
    if (!e) e = &entity.createChild(name);
    stretchRect(*e);
    ui::Image& image = e->get<ui::Image>() ? *e->get<ui::Image>() : e->add<ui::Image>();
    image.color = colour;
    image.cornerRadius = t.cornerRadius;
    image.outline = outline;
    image.raycastTarget = false;
    image.setEnabled(false);
    return image;
  };
  button.hoverLook = &overlay("hoverLook", t.button.hover, false);
  button.disabledLook = &overlay("disabledLook", t.button.disabled, false);
  addFocusRing(button);
}

void addFocusRing(ui::Button& button) {
  engine::Entity& on = button.entity();
  const Theme& t = theme();
  // The ring stands a little outside the face, so it reads on any colour, and never takes a press.
  engine::Entity* e = on.findChild("focusLook");
  if (!e) e = &on.createChild("focusLook");
  stretchRect(*e);
  ui::Image& ring = e->get<ui::Image>() ? *e->get<ui::Image>() : e->add<ui::Image>();
  ring.color = t.button.focusRing;
  ring.outline = true;
  ring.raycastTarget = false;
  ring.setEnabled(false);
  ui::RectLayout& ringRect = *ring.get<ui::RectLayout>();
  ringRect.sizeDelta = glm::vec2(t.space(1.5f));
  ring.cornerRadius = t.cornerRadius + t.space(0.75f);
  button.focusLook = &ring;
}

void makeFieldReachable(ui::InputField& field) {
  ui::Button& button = field.entity().add<ui::Button>();
  button.pressedTint = glm::vec4(1.0f);  // the field keeps its own face
  addFocusRing(button);  // the field cuts only its text at its box, not the ring
  const engine::Ref<ui::InputField> self(&field);
  button.addListener([self] {
    if (self) self->focus();
  });
}

namespace {

// The parts of a button on an entity that already has its rectangle.
ui::Button& makeButton(engine::Entity& entity, const std::string& caption, ButtonKind kind = ButtonKind::normal) {
  ui::Button& button = entity.add<ui::Button>();
  button.addListener([] { AudioHandler::request("button"); });
  engine::Entity& text = entity.createChild("Text");
  stretchRect(text);
  ui::Text& label = text.add<ui::Text>();
  label.text = caption;
  label.raycastTarget = false;
  styleButton(button, kind);
  return button;
}

}  // namespace

ui::Button& addButton(engine::Entity& parent, const std::string& name, const std::string& caption, const Place& place,
                      std::function<void()> onClick, ButtonKind kind) {
  ui::Button& button = makeButton(addRect(parent, name, place), caption, kind);
  if (onClick) button.addListener(std::move(onClick));
  return button;
}

engine::Entity& addButtonRow(engine::Entity& parent, const std::string& name, const Place& place) {
  engine::Entity& row = addRect(parent, name, place);
  row.add<ButtonRowLayout>();
  return row;
}

const engine::Template& answerButtonTemplate() {
  static const engine::Template tmpl{"AnswerButton", [](engine::Entity& root) {
                                       // Laid out side by side by the row; the copy keeps this size.
                                       placeRect(root, {kCenter, kCenter, {0.0f, 0.0f}, {150.0f, 50.0f}});
                                       // The answers come before the box's close button.
                                       makeButton(root, "").preferFocus = true;
                                     }};
  return tmpl;
}

UIDialogMessage& buildMessageBox(engine::World& world) {
  engine::Entity& canvas = makeCanvas(world, "messageCanvas", kMessageCanvasOrder);
  engine::Entity& root = canvas.createChild("UIDialogMessage");
  UIDialogMessage& box = addDialogParts<UIDialogMessage>(root, {kBoxWidth, 300.0f});
  engine::Entity& panel = box.Dialog->entity();
  box.trDialog = panel.get<ui::RectLayout>();

  engine::Entity& titleBar = addImage(panel, "TitleBar", {kTop, kTop, {0.0f, 0.0f}, {kBoxWidth, kTitleBarHeight}},
                                      "panelHeader").entity();
  titleBar.get<ui::Image>()->raycastTarget = false;
  box.trTitlebar = titleBar.get<ui::RectLayout>();
  box.Title = &addLabel(titleBar, "Title", "", {kCenter, kCenter, {0.0f, 0.0f}, {kBoxWidth - 100.0f, kTitleBarHeight}}, "title");
  box.Title->bold = true;
  box.Title->color = theme().colour("accent");
  box.ButtonExit = &addButton(panel, "Exit", "X", {kTopRight, kTopRight, {-6.0f, -6.0f}, {36.0f, 36.0f}},
                              [] { UIDialogMessage::Hide(); });

  engine::Entity& messages = addRect(panel, "Messages", {kCenter, kCenter, {0.0f, 0.0f}, {kBoxWidth - 40.0f, 150.0f}});
  box.trMessages = messages.get<ui::RectLayout>();
  box.Icon = &addImage(messages, "Icon", {{0.0f, 0.5f}, {0.0f, 0.5f}, {10.0f, 0.0f}, {80.0f, 80.0f}}, "card");
  box.Message = &addLabel(messages, "Message", "", {kCenter, kCenter, {40.0f, 0.0f}, {kBoxWidth - 140.0f, 100.0f}});

  engine::Entity& row = addRect(panel, "Buttons", {kBottomCenter, kBottomCenter, {0.0f, 16.0f}, {kBoxWidth - 40.0f, kButtonRowHeight}});
  box.trButtons = row.get<ui::RectLayout>();
  row.add<ButtonRowLayout>();
  // The scene's visible sample of an answer button lies outside the row and stays hidden: the
  // copies are built from the template.
  engine::Entity& sample = addRect(panel, "ButtonSample", {kCenter, kCenter, {0.0f, 0.0f}, {150.0f, 50.0f}});
  box.Button = &makeButton(sample, "ok");
  sample.setActive(false);
  box.ButtonTemplate = &answerButtonTemplate();
  box.Border = {20, 16, 10, 10};
  box.Spacing = kBoxSpacing;
  box.IconSize = {80.0f, 80.0f};
  return box;
}

UIDialogBattleResult& buildBattleDialogs(engine::World& world) {
  buildMessageBox(world);

  engine::Entity& canvas = makeCanvas(world, "dialogCanvas", kDialogCanvasOrder);
  engine::Entity& root = canvas.createChild("UIDialogBattleResult");
  UIDialogBattleResult& dialog = addDialogParts<UIDialogBattleResult>(root, kResultPanel);
  dialog.donthideme = true;  // only OK leaves the results
  dialog.uiHS = world.findObjectOfType<uihelperScript>(true);
  root.transform().setLocalPosition(kOutOfView);
  engine::Entity& panel = dialog.Dialog->entity();

  // The placement, large: the first thing a player reads when the match ends.
  dialog.textTitle = &addLabel(panel, "textTitle", "", {kTop, kTop, {0.0f, -16.0f}, {620.0f, 84.0f}}, "display");
  dialog.textTitle->bold = true;
  dialog.victoryColour = theme().colour("positive");
  dialog.placedColour = theme().colour("accent");
  // Kills, damage and experience: a caption and a value on one element each, animated in turn.
  const char* captions[] = {"Kills", "Damage", "XP"};
  engine::Ref<ui::Text>* values[] = {&dialog.kills, &dialog.damage, &dialog.userxp};
  for (int k = 0; k < 3; ++k) {
    engine::Entity& line = addRect(panel, std::string("stat") + captions[k],
                                   {kTop, kTop, {0.0f, -112.0f - 48.0f * float(k)}, {520.0f, 44.0f}});
    line.add<ui::CanvasGroup>();
    addLabel(line, "caption", captions[k], {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {250.0f, 44.0f}}).align =
        ui::TextAlign::left;
    *values[k] = &addLabel(line, "value", "", {{1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {250.0f, 44.0f}});
    (*values[k])->align = ui::TextAlign::right;
    (*values[k])->bold = true;
    // Counted up as the line pops in (the dialog shows its lines one after another).
    CountUpText& count = (*values[k])->entity().add<CountUpText>();
    count.delay = kCountDelay + kCountStep * float(k);    dialog.uis.emplace_back(&line);
  }
  engine::Entity& table = addRect(panel, "endTable", {kTop, kTop, {0.0f, -268.0f}, {520.0f, kRowHeight * kEndTableRows}});
  table.add<ui::CanvasGroup>();
  for (int i = 0; i < kEndTableRows; ++i) {
    ui::Text& row = addLabel(table, "row" + std::to_string(i), "",
                             {kTop, kTop, {0.0f, -kRowHeight * float(i)}, {520.0f, kRowHeight}}, "body");
    row.align = ui::TextAlign::left;
    dialog.UIendtable.emplace_back(&row);
  }
  dialog.uis.emplace_back(&table);

  ui::Button& ok = addButton(panel, "uibutton", "OK", {kBottomCenter, kBottomCenter, {0.0f, 24.0f}, {200.0f, 64.0f}},
                             nullptr, ButtonKind::primary);
  const engine::Ref<UIDialogBattleResult> self(&dialog);
  ok.addListener([self] {
    if (self) self->OnButtonOk();
  });
  dialog.uibutton = &ok.entity();
  ok.entity().setActive(false);  // shown when the dialog is filled
  // The profile counts the match: the report is retried until the server has it, also after the
  // battle has been left (it does nothing on a device without a player id).
  dialog.sendMatchReport = [](const BattleOutcome& outcome) {
    reportMatch({outcome.placed, outcome.kills, outcome.damage, outcome.xp});
  };
  return dialog;
}

}  // namespace kestrune::content
