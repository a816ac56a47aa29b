#include "frontend/UIDialogMessage.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/util/Format.h"

namespace kestrune {
namespace {

constexpr float kMinMessageHeight = 120.0f;   // canvas units
constexpr float kIconlessMargin = 50.0f;      // message width = panel width - this, canvas units
constexpr glm::vec2 kTitledMessageOffset{0.0f, 29.0f};  // message area below a title bar

}  // namespace

engine::Ref<UIDialogMessage> UIDialogMessage::instance;
bool UIDialogMessage::isModalShow = false;
bool UIDialogMessage::InShowing = false;
bool UIDialogMessage::dontHide = false;

UIDialogMessage::UIDialogMessage() { SetModal = true; }

void UIDialogMessage::onCreate() {
  instance = this;
  SetModal = false;  // message boxes never block the other dialogs' modal bookkeeping
  entity().setActive(false);
}

void UIDialogMessage::onDestroy() {
  // A box destroyed with its scene while on screen is no longer showing: left set, the flags would
  // block the back key and every close in the next scene.
  if (instance.get() == this && InShowing) {
    InShowing = false;
    dontHide = false;
    Initialized = false;
  }
}

void UIDialogMessage::Show(const std::string& message, const std::string& buttons,
                           const std::optional<std::string>& title, const std::optional<std::string>& spr,
                           std::function<void(int)> onFinished, bool nothide) {
  if (UIDialogMessage* box = instance.get()) box->_Show(message, buttons, title, spr, std::move(onFinished), nothide);
}

void UIDialogMessage::Hide() {
  if (UIDialogMessage* box = instance.get()) box->Close();
}

void UIDialogMessage::_Show(const std::string& message, const std::string& buttons,
                            const std::optional<std::string>& title, const std::optional<std::string>& spr,
                            std::function<void(int)> onFinished, bool nothide) {
  ++showCount_;
  onFinish = std::move(onFinished);
  dontHide = nothide;
  if (ButtonExit) ButtonExit->entity().setActive(!dontHide);
  SetUpButtons(buttons);
  SetUpData(message, title, spr);
  Initialized = false;
  result = -1;
  InShowing = true;
  ShowProcess();
}

void UIDialogMessage::SetUpButtons(const std::string& texts) {
  if (trButtons) {
    engine::Entity& row = trButtons->entity();
    const std::vector<engine::Entity*> old = row.children();
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
      (*it)->setActive(false);  // out of sight and out of hit-testing until the frame ends
      world().destroy(**it);
    }
  }
  if (texts.empty()) return;

  const std::vector<std::string> captions = engine::split(texts, ',');
  ButtonCount = static_cast<int>(captions.size());
  if (!ButtonTemplate || !trButtons) return;
  engine::Entity& row = trButtons->entity();
  const engine::Ref<UIDialogMessage> self(this);
  for (int i = 0; i < ButtonCount; ++i) {
    engine::Entity& copy = world().spawn(*ButtonTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &row);
    // Keep the template's own local layout rather than the spawn position.
    const engine::Transform& layout = ButtonTemplate->prototype().transform();
    copy.transform().setLocal(layout.localPosition(), layout.localRotation(), layout.localScale());
    if (engine::Entity* label = copy.findChild("Text")) {
      if (auto* text = label->get<engine::ui::Text>()) text->text = captions[static_cast<size_t>(i)];
    }
    if (auto* button = copy.get<engine::ui::Button>()) {
      button->addListener([self, i] {
        UIDialogMessage* box = self.get();
        if (!box) return;
        box->result = i;
        dontHide = false;
        Hide();
      });
    }
  }
}

void UIDialogMessage::FocusAnswer(int index) {
  UIDialogMessage* box = instance.get();
  if (!box || !box->trButtons) return;
  int at = 0;
  for (engine::Entity* answer : box->trButtons->entity().children()) {
    if (!answer->activeSelf()) continue;  // an earlier show's answers, going at the frame's end
    if (auto* button = answer->get<engine::ui::Button>()) button->preferFocus = at == index;
    ++at;
  }
}

void UIDialogMessage::SetUpData(const std::string& message, const std::optional<std::string>& title,
                                const std::optional<std::string>& spr) {
  if (Message) Message->text = message;
  if (title) {
    if (Title) Title->text = *title;
    if (trTitlebar) trTitlebar->entity().setActive(true);
  } else {
    if (trTitlebar) trTitlebar->entity().setActive(false);
    if (Title) Title->text = "";
  }
  if (spr) {
    if (Icon) {
      Icon->sprite = *spr;
      Icon->entity().setActive(true);
    }
    return;
  }
  if (Icon) Icon->entity().setActive(false);
  if (Message && trDialog) {
    if (auto* rect = Message->get<engine::ui::RectLayout>()) {
      rect->setSize({trDialog->size().x - kIconlessMargin, rect->size().y});
      rect->setAnchoredPosition({0.0f, 0.0f});
    }
  }
}

void UIDialogMessage::SetUpShape() {
  float h = kMinMessageHeight;
  if (Message) {
    if (auto* rect = Message->get<engine::ui::RectLayout>()) {
      // The message rectangle grows with its text at its width, as the UI lays it out.
      rect->setSize({rect->size().x, Message->preferredHeight()});
      h = std::max(rect->size().y, kMinMessageHeight);
    }
  }
  if (trMessages) trMessages->setSize({trMessages->size().x, h});
  const bool titled = Title && !Title->text.empty();
  float extra = 0;
  if (titled && trTitlebar) extra += trTitlebar->size().y + Spacing;
  if (trButtons) extra += trButtons->size().y + Spacing;
  if (trDialog) {
    trDialog->setSize({trDialog->size().x, h + extra + float(Border.top) + float(Border.bottom)});
  }
  if (titled && trMessages) trMessages->setAnchoredPosition(kTitledMessageOffset);
}

void UIDialogMessage::update() {
  UIDialogBase::update();
  if (!Initialized && InShowing) {
    Initialized = true;
    SetUpShape();
  }
}

void UIDialogMessage::Close() {
  Initialized = false;
  InShowing = false;
  const uint64_t shownBefore = showCount_;
  // Taken out first: the callback runs once, even if the box is closed again from inside it.
  auto callback = std::move(onFinish);
  onFinish = nullptr;
  if (callback) callback(result);
  // A callback that opened a follow-up message has shown the box again; hiding now would close
  // the new message at once with -1.
  if (showCount_ != shownBefore) return;
  _Hide();
}

}  // namespace kestrune
