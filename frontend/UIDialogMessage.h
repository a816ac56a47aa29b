#pragma once
// The message box: one per scene, opened from anywhere with the static Show. It shows a message,
// an optional title bar and icon, and a row of answer buttons made from comma-separated captions;
// the callback receives the 0-based index of the pressed button, or -1 when the box was closed
// otherwise. Message boxes are never modal.
//
// The answer buttons are copies of `ButtonTemplate` (a template whose root carries a Button and
// a child "Text" with a Text), made under `trButtons` on every show. `Button` is the scene's
// visible sample of that button; the copies are built from the template, not from it.
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/fwd.h"
#include "frontend/UIDialogBase.h"

namespace kestrune {

class UIDialogMessage : public UIDialogBase {
 public:
  // Process-wide state shared by every dialog of every scene; it outlives scene changes.
  static engine::Ref<UIDialogMessage> instance;  // the message box of the current scene
  static bool isModalShow;                       // a modal dialog is open
  static bool InShowing;                         // a message box is on screen
  static bool dontHide;                          // only an answer button may end the open box

  UIDialogMessage();

  engine::Ref<engine::ui::Text> Title;           // title line inside the title bar
  engine::Ref<engine::ui::Button> ButtonExit;    // close button; hidden for `nothide` boxes
  engine::Ref<engine::ui::Image> Icon;           // optional icon left of the message
  engine::Ref<engine::ui::Text> Message;         // the message text (its RectLayout is fitted)
  engine::Ref<engine::ui::Button> Button;        // the scene's sample answer button
  const engine::Template* ButtonTemplate = nullptr;  // what answer buttons are copied from
  engine::Ref<engine::ui::RectLayout> trDialog;   // the panel rectangle, resized to fit
  engine::Ref<engine::ui::RectLayout> trTitlebar; // the title bar
  engine::Ref<engine::ui::RectLayout> trMessages; // the message area
  engine::Ref<engine::ui::RectLayout> trButtons;  // the button row (may be absent)
  engine::ui::Border Border;                      // inner border of the panel, canvas units
  float Spacing = 0;                              // gap below the title bar and above the row, canvas units
  glm::vec2 IconSize{0.0f};                       // declared icon size, canvas units
  bool Initialized = false;                       // the layout is fitted for the current message
  int ButtonCount = 0;                            // answer buttons made by the last SetUpButtons
  int result = -1;                                // index of the pressed answer button
  std::function<void(int)> onFinish;              // called once when the box closes, with result

  // Opens the box of the current scene with a new message. `buttons`: comma-separated captions
  // ("" makes none); `title`: nullopt for no title bar; `spr`: sprite name, nullopt for no icon;
  // `nothide`: only an answer button may close it. Without a message box in the scene: nothing.
  static void Show(const std::string& message, const std::string& buttons,
                   const std::optional<std::string>& title = std::nullopt,
                   const std::optional<std::string>& spr = std::nullopt,
                   std::function<void(int)> onFinished = nullptr, bool nothide = false);
  // Closes the box of the current scene (Close on `instance`).
  static void Hide();
  // The answer the keys' first Enter presses in the open box (0 is the first, the default): a box
  // whose first answer cannot be taken back (quitting) names a safer one.
  static void FocusAnswer(int index);
  // Ends the current message: reports `result` to the callback and hides the box.
  void Close();

  void update() override;
  void onCreate() override;
  void onDestroy() override;

 private:
  void _Show(const std::string& message, const std::string& buttons, const std::optional<std::string>& title,
             const std::optional<std::string>& spr, std::function<void(int)> onFinished, bool nothide);
  void SetUpData(const std::string& message, const std::optional<std::string>& title,
                 const std::optional<std::string>& spr);
  void SetUpButtons(const std::string& texts);
  void SetUpShape();

  uint64_t showCount_ = 0;  // counts _Show calls, so Close can tell a follow-up box was opened
};

}  // namespace kestrune
