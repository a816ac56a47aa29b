#pragma once
// Builders of the UI pieces the three scenes share: canvases, anchored rectangles, labels,
// buttons, dialog roots and the message box. Every position is in canvas units of a 1280 x 720
// reference canvas; elements are placed by anchors, so they follow the screen's edges at 4:3 too.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Entity.h"
#include "engine/core/fwd.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/fwd.h"
#include "content/Theme.h"

namespace kestrune {
class UIDialogMessage;
class UIDialogBattleResult;
}  // namespace kestrune

namespace kestrune::content {

// Where a rectangle sits: one anchor point of the parent (fractions), the pivot of the rectangle
// (fractions), the offset of the pivot from the anchor and the size, canvas units.
struct Place {
  glm::vec2 anchor{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f, 100.0f};
};

// Common anchor points.
inline constexpr glm::vec2 kCenter{0.5f, 0.5f};
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 kBottomRight{1.0f, 0.0f};
inline constexpr glm::vec2 kBottomCenter{0.5f, 0.0f};
inline constexpr glm::vec2 kTop{0.5f, 1.0f};

// Colours and sizes come from the theme (content/Theme.h) by name: a palette colour for images,
// a step of the type scale for labels.
enum class ButtonKind { normal, primary };

// A root entity with a canvas at the 1280 x 720 reference resolution that fits the screen (its
// anchors follow the screen's edges at any aspect); higher orders draw on top.
engine::Entity& makeCanvas(engine::World& world, const std::string& name, int sortingOrder);

// A rectangle placed by `place`, on an existing entity or on a new child.
engine::ui::RectLayout& placeRect(engine::Entity& entity, const Place& place);
engine::ui::RectLayout& stretchRect(engine::Entity& entity);  // covers the whole parent
engine::Entity& addRect(engine::Entity& parent, const std::string& name, const Place& place);

// A bare text child without a layout of its own, for the displays that the battle places itself.
engine::ui::Text& addText(engine::Entity& parent, const std::string& name, const std::string& text);
// A label in the theme's text colour at a step of its type scale ("caption", "body", "label", ...).
engine::ui::Text& addLabel(engine::Entity& parent, const std::string& name, const std::string& text,
                           const Place& place, std::string_view typeSize = "label");
// An image in a palette colour, its corners rounded at the theme's radius unless `rounded` is off.
engine::ui::Image& addImage(engine::Entity& parent, const std::string& name, const Place& place,
                            std::string_view colour = "panel", bool rounded = true);
// A card: a rounded raised rectangle with a fine edge, for a group of figures.
engine::Entity& addCard(engine::Entity& parent, const std::string& name, const Place& place);
// A panel with a header strip carrying `title`; its children lie under the header.
engine::Entity& addHeadedPanel(engine::Entity& parent, const std::string& name, const std::string& title,
                               const Place& place);
// A button: a rounded image (what the pointer hits) with a child "Text" that carries the caption,
// and the looks of its hover, focus and disabled states from the theme. Every click also asks for
// the "button" sound, so a press is heard as well as seen.
engine::ui::Button& addButton(engine::Entity& parent, const std::string& name, const std::string& caption,
                              const Place& place, std::function<void()> onClick = nullptr,
                              ButtonKind kind = ButtonKind::normal);
// A row that lays its active children (buttons) side by side, centred, narrowing them when the
// row cannot hold them at their own width; hidden ones leave no gap.
engine::Entity& addButtonRow(engine::Entity& parent, const std::string& name, const Place& place);
// Gives an existing button (an entity with a rectangle, an Image and a Button) the theme's looks.
void styleButton(engine::ui::Button& button, ButtonKind kind = ButtonKind::normal);
// The theme's focus ring on a button (styleButton gives every button one).
void addFocusRing(engine::ui::Button& button);
// A text field the keys reach too: Tab, the arrows or a stick bring the focus to it as to a
// button, and Enter (or A) starts typing; Enter ends it again. A press on it still starts typing.
void makeFieldReachable(engine::ui::InputField& field);

// Makes `root` a dialog root: a full-screen dimming image with a centred panel "Panel" (an image
// with a group opacity) of the given size. Adds the dialog component D and wires its panel.
template <class D>
D& addDialogParts(engine::Entity& root, glm::vec2 panelSize) {
  stretchRect(root);
  root.add<engine::ui::Image>().color = theme().colour("clear");  // the dialog tints it as it opens
  D& dialog = root.add<D>();
  engine::Entity& panel = root.createChild("Panel");
  placeRect(panel, {kCenter, kCenter, {0.0f, 0.0f}, panelSize});
  dialog.Dialog = &panel.add<engine::ui::Image>();
  dialog.Dialog->color = theme().colour("panel");
  dialog.Dialog->cornerRadius = theme().cornerRadius;
  panel.add<engine::ui::CanvasGroup>();
  return dialog;
}

// The template the message box copies its answer buttons from (lives as long as the process).
const engine::Template& answerButtonTemplate();

// The message box of a scene on a canvas of its own, above everything else of the scene.
UIDialogMessage& buildMessageBox(engine::World& world);

// The battle's dialogs: the message box and the match result dialog, which reads the scene's HUD.
// The result dialog's match report hook is left for the scene's online part to set.
UIDialogBattleResult& buildBattleDialogs(engine::World& world);

}  // namespace kestrune::content
