#include "content/TutorialContent.h"

#include "content/HudContent.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "battle/fakenames.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "battle/robotGetter.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/Looks.h"
#include "content/RobotTemplates.h"
#include "content/SupplyContent.h"
#include "content/Theme.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/tutBattleScript.h"

namespace kestrune::content {

namespace {

using engine::Entity;
namespace ui = engine::ui;

constexpr int kOverlayOrder = 10;  // above the HUD and the drop-in, below the dialogs (50)


// Starts the tutorial's match before its first frame: the player drives the tutorial robot
// without the drop-in's start button, and turrets work at once (they wait for a started match),
// so the enemy of step 3 can be shot. It sits on the tutorial object, so with the tutorial
// finished it is removed together with it before it ever runs.
class TutorialStart : public engine::Component {
 public:
  engine::Ref<Entity> playerbot;

  void onFirstFrame() override {
    if (Entity* bot = playerbot.get()) {
      if (robotController* rc = bot->get<robotController>()) rc->setRobotState(robotState::player);
    }
    if (gameConfigs::ins) gameConfigs::ins->isGameStarted = true;
  }
};

ui::RectLayout& place(Entity& e, glm::vec2 anchor, glm::vec2 size, glm::vec2 at) {
  ui::RectLayout& rect = e.add<ui::RectLayout>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.pivot = anchor;
  rect.sizeDelta = size;
  rect.setAnchoredPosition(at);
  return rect;
}

ui::Image& picture(Entity& e, glm::vec4 colour) {
  ui::Image& image = e.add<ui::Image>();
  image.color = colour;
  image.raycastTarget = false;  // taps go through to the controls below
  return image;
}

// A hint arrow over a corner joystick: a shaft and a head, pointing down at the stick's resting
// base (the HUD's joystick areas; corner x 0 left, 1 right).
Entity& arrowAt(Entity& canvas, const std::string& name, float corner) {
  constexpr float kWidth = 60.0f;
  constexpr float kAboveBase = kJoystickRadius + 30.0f;  // the base ring's edge and a gap
  const float x = kJoystickRest.x - 0.5f * kWidth;      // centred over the base
  Entity& arrow = canvas.createChild(name);
  place(arrow, {corner, 0.0f}, {kWidth, 200}, {corner == 0.0f ? x : -x, kJoystickRest.y + kAboveBase});
  Entity& shaft = arrow.createChild("shaft");
  place(shaft, {0.5f, 0.5f}, {24, 130}, {0, 30});
  picture(shaft, theme().colour("tutorialArrow"));
  Entity& head = arrow.createChild("head");
  place(head, {0.5f, 0.0f}, {60, 60}, {0, 0});
  picture(head, theme().colour("tutorialArrow"));
  arrow.setActive(false);
  return arrow;
}

Entity& marker(Entity& parent, const std::string& name, glm::vec3 at, float height) {
  static const engine::MaterialPtr gold = engine::Material::create(engine::Color(1.0f, 0.82f, 0.2f), false);
  Entity& root = parent.createChild(name);
  root.transform().setPosition(at);
  Entity& floating = root.createChild("pointer");
  floating.transform().setLocalPosition({0.0f, height, 0.0f});
  floating.transform().setLocalScale(glm::vec3(1.2f));
  floating.add<engine::MeshRenderer>(engine::PrimitiveMesh::sphere, gold);
  Entity& ring = root.createChild("ring");
  ring.transform().setLocalPosition({0.0f, 0.05f, 0.0f});
  ring.transform().setLocalScale({5.0f, 0.02f, 5.0f});
  ring.add<engine::MeshRenderer>(engine::PrimitiveMesh::cylinder, gold);
  root.setActive(false);
  return root;
}

Entity* robotCopy(engine::World& world, Entity& parent, const std::string& name, glm::vec3 at) {
  const engine::Template* tmpl = robotTemplate(name);
  if (!tmpl) {
    engine::log::error("tutorial: no robot template " + name);
    return nullptr;
  }
  return &world.spawn(*tmpl, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &parent);
}

// The tutorial's other robots are nobody's until the player takes one over or the lesson sends it
// in, and the naming component would give each the player's name meanwhile (it follows the
// player's name until the start button, which the tutorial has none of): they carry the name of
// their model instead.
void nameAfterModel(engine::World& world, Entity* robot, const std::string& model) {
  if (!robot) return;
  if (fakenames* names = robot->get<fakenames>()) {
    if (auto* tag = names->playername.get()) tag->text = model;
    world.destroy(*names);
  }
  if (robotController* rc = robot->get<robotController>()) rc->robotName = model;
}

void addIfBuilt(engine::World& world, std::vector<engine::Ref<Entity>>& list, std::string_view name) {
  if (Entity* e = findBuilt(world, name)) list.emplace_back(*e);
}

}  // namespace

const TutorialData& tutorialData() {
  static const TutorialData data = valueOrReport(readEmbeddedJson<TutorialData>("tutorial.json", [](const nlohmann::json& j) {
      TutorialData read;
      read.playerRobot = j.at("playerRobot").get<std::string>();
      read.offeredRobot = j.at("offeredRobot").get<std::string>();
      read.enemyRobot = j.at("enemyRobot").get<std::string>();
      read.playerAt = readVec3(j.at("playerAt"));
      read.pointAt = readVec3(j.at("pointAt"));
      read.enemyAt = readVec3(j.at("enemyAt"));
      read.captureSpeed = j.at("captureSpeed").get<float>();
      read.enemyHealth = j.at("enemyHealth").get<float>();
      read.markerHeight = j.at("markerHeight").get<float>();
      return read;
    }), "tutorial.json");
  return data;
}

void addTutorial(engine::World& world) {
  const TutorialData& data = tutorialData();

  // The overlay: the step's text at the top, the arrows over the two controls at the bottom.
  Entity& overlay = world.createEntity("tutorial overlay");
  ui::Canvas& overlayCanvas = overlay.add<ui::Canvas>();
  overlayCanvas.sortingOrder = kOverlayOrder;
  overlayCanvas.fitScreen = true;  // its arrows keep to the screen's corners, as the joysticks do
  Entity& panel = overlay.createChild("tutPanel");
  place(panel, {0.5f, 1.0f}, {900, 150}, {0, -110});
  picture(panel, theme().colour("tutorialPanel"));
  Entity& textObject = panel.createChild("tuttext");
  ui::RectLayout& textRect = textObject.add<ui::RectLayout>();
  textRect.anchorMin = {0, 0};
  textRect.anchorMax = {1, 1};
  textRect.sizeDelta = {-40, -20};
  ui::Text& text = textObject.add<ui::Text>();
  text.fontSize = theme().fontSize("tutorial");
  text.color = theme().colour("text");
  text.align = ui::TextAlign::center;
  text.wrap = true;
  text.raycastTarget = false;
  // Under the panel while a tap continues (the welcome and the farewell).
  Entity& taphint = panel.createChild("taphint");
  place(taphint, {0.5f, 0.0f}, {520, 44}, {0, -52});
  picture(taphint, theme().colour("tutorialPanel"));
  Entity& hintObject = taphint.createChild("text");
  ui::RectLayout& hintRect = hintObject.add<ui::RectLayout>();
  hintRect.anchorMin = {0, 0};
  hintRect.anchorMax = {1, 1};
  hintRect.sizeDelta = {0, 0};
  ui::Text& hintText = hintObject.add<ui::Text>();
  hintText.text = "Tap, or press Enter, to continue";
  hintText.fontSize = 24;
  hintText.color = {1.0f, 0.82f, 0.2f, 1.0f};
  hintText.align = ui::TextAlign::center;
  hintText.raycastTarget = false;
  taphint.setActive(false);
  Entity& arrowleft = arrowAt(overlay, "arrowleft", 0.0f);
  Entity& arrowright = arrowAt(overlay, "arrowright", 1.0f);
  overlay.setActive(false);  // shown when the tutorial starts

  Entity& root = world.createEntity("tutorial");
  tutBattleScript& tut = root.add<tutBattleScript>();
  TutorialStart& start = root.add<TutorialStart>();
  tut.ongameTut = overlay;
  tut.tuttext = text;
  tut.arrowleft = arrowleft;
  tut.arrowright = arrowright;
  tut.taphint = taphint;

  // The regular battle: the start button with its countdown panel and movement hint, the drop-in
  // (no computer robots), the supplies and scrap, the result dialog (a lone player robot would
  // win at once), the next-zone marker and the HUD's backdrop and minimap.
  for (const char* name : {"startui", "tutui", "drop-in panel", "itemSpawner", "scrap", "UIDialogBattleResult",
                           "zone centre", "hud backdrop", "minimap canvas"}) {
    addIfBuilt(world, tut.disables, name);
  }
  if (Entity* zone = findBuilt(world, "zone")) tut.disablezone = *zone;
  if (Entity* hud = findBuilt(world, "canvas")) tut.otherui = hud->get<ui::CanvasGroup>();
  if (Entity* stick = findBuilt(world, "joystickMove", true)) tut.leftjoy = stick->get<ui::Joystick>();
  if (Entity* stick = findBuilt(world, "joystickWeapon", true)) tut.rightjoy = stick->get<ui::Joystick>();

  Entity* player = robotCopy(world, root, data.playerRobot, data.playerAt);
  tut.playerbot = player;
  start.playerbot = player;

  // Step 2: a marker over a capture point with a better robot on it, and the arrow at the move
  // control. Entries 0, 3 and 2 go again at step 3; entry 1 is the robot the player takes over.
  Entity& pointMarker = marker(root, "pointMarker", data.pointAt, data.markerHeight);
  Entity& point = world.spawn(capturePointTemplate(), data.pointAt, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &root);
  Entity* offered = robotCopy(world, root, data.offeredRobot, data.pointAt);
  if (robotGetter* getter = point.get<robotGetter>(); getter && offered) {
    offered->setTag("itembot");
    getter->itembot = *offered;
    getter->timetoget = data.captureSpeed;
    getter->sethexagon();
  }
  nameAfterModel(world, offered, data.offeredRobot);
  point.setActive(false);
  if (offered) offered->setActive(false);
  tut.step2 = {pointMarker, offered, point, arrowleft};

  // Step 3: the enemy robot, its marker and the arrow at the aim control.
  Entity* enemy = robotCopy(world, root, data.enemyRobot, data.enemyAt);
  Entity& enemyMarker = marker(root, "enemyMarker", data.enemyAt, data.markerHeight);
  nameAfterModel(world, enemy, data.enemyRobot);
  if (enemy) {
    if (robotController* rc = enemy->get<robotController>()) rc->health = data.enemyHealth;
    enemy->setActive(false);
  }
  tut.enemybot = enemy;
  tut.step3 = {enemy, enemyMarker, arrowright};
}

}  // namespace kestrune::content
