#include "content/MenuScene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/roboholder.h"
#include "content/AccountContent.h"
#include "content/BattleScene.h"
#include "content/Looks.h"
#include "content/MenuDifficulty.h"
#include "content/PlayerControls.h"
#include "content/ReplayList.h"
#include "content/RobotTemplates.h"
#include "content/Scenes.h"
#include "content/UiBuilders.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/InputField.h"
#include "frontend/BackCloses.h"
#include "frontend/adsinit.h"
#include "frontend/closeOnBack.h"
#include "frontend/exitgame.h"
#include "frontend/levelLoader.h"
#include "frontend/moreapps.h"
#include "frontend/ratingScript.h"
#include "frontend/robotInfoScript.h"
#include "frontend/robotchanger.h"
#include "frontend/rules.h"
#include "frontend/screenFade.h"
#include "frontend/saveplayerName.h"
#include "frontend/showfps.h"
#include "frontend/testbuilder.h"
#include "online/tutMenuScript.h"

namespace kestrune::content {
namespace {

namespace ui = engine::ui;

constexpr int kMenuCanvasOrder = 0;
constexpr int kRulesCanvasOrder = 40;          // the rules panel lies over the menu
constexpr double kFpsRefreshSeconds = 1.0;     // how often the frame-rate text is rewritten
const glm::vec3 kBrowserPosition{0.0f, 0.0f, -20.0f};  // world units, away from the test grid
const glm::vec3 kBrowserCameraOffset{0.0f, 6.5f, 21.0f};  // world units from the browser's robot
const glm::vec3 kBrowserCameraEuler{13.0f, 180.0f, 0.0f};  // degrees: looking back at it, down a little
constexpr float kBrowserCameraFieldOfView = 40.0f;       // degrees, vertical
constexpr float kTurntableDegreesPerSecond = 20.0f;      // the browser's robot turns slowly
constexpr float kTurntableRadius = 5.2f;                 // world units

// Writes the frame rate into its text once a second.
class fpsRefresh : public engine::Component {
 public:
  engine::Ref<showfps> display;
  void onFirstFrame() override {
    bindCall("showtext", [this] {
      if (display) display->showtext();
    });
    repeat("showtext", kFpsRefreshSeconds, kFpsRefreshSeconds);
  }
};

// Turns its entity about the vertical on real time, so the browser's robot shows every side
// while the menu waits (also while a dialog has paused the game's clock).
class Turntable : public engine::Component {
 public:
  void onFrame() override {
    const double now = world().time().realTime();
    if (last_ >= 0.0) {
      glm::vec3 euler = transform().localEulerAngles();
      euler.y += kTurntableDegreesPerSecond * float(now - last_);
      transform().setLocalEulerAngles(euler);
    }
    last_ = now;
  }

 private:
  double last_ = -1.0;
};

engine::Color worldColour(std::string_view name) {
  const glm::vec4 c = theme().colour(name);
  return {c.r, c.g, c.b, c.a};
}

// The stage the browser's robot stands on: a lit disc with a soft shadow, before a glow that
// lifts it off the dark backdrop.
void buildTurntable(engine::Entity& stage) {
  engine::Entity& disc = stage.createChild("turntable");
  disc.transform().setLocalPosition({0.0f, -0.15f, 0.0f});
  disc.transform().setLocalScale({kTurntableRadius * 2.0f, 0.15f, kTurntableRadius * 2.0f});
  disc.add<engine::MeshRenderer>(engine::PrimitiveMesh::cylinder, engine::Material::create(worldColour("card")));
  engine::Entity& rim = stage.createChild("turntableRim");
  rim.transform().setLocalPosition({0.0f, -0.22f, 0.0f});
  rim.transform().setLocalScale({kTurntableRadius * 2.1f, 0.12f, kTurntableRadius * 2.1f});
  rim.add<engine::MeshRenderer>(engine::PrimitiveMesh::cylinder, engine::Material::create(worldColour("accent"), false));
  engine::Entity& shadow = stage.createChild("softShadow");
  shadow.transform().setLocalPosition({0.0f, 0.02f, 0.0f});
  shadow.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});  // the quad faces -z; lay it face up
  shadow.transform().setLocalScale({kTurntableRadius * 1.5f, kTurntableRadius * 1.5f, 1.0f});
  shadow.add<engine::MeshRenderer>(engine::PrimitiveMesh::quad,
                                   engine::Material::create(worldColour("shade"), false, softDisc()));
}

void buildBackdropGlow(engine::World& world) {
  engine::Entity& glow = world.createEntity("backdropGlow");
  // Behind the robot, facing the camera.
  glow.transform().setPosition(kBrowserPosition + glm::vec3(0.0f, 3.0f, -8.0f));
  glow.transform().setEulerAngles({0.0f, 180.0f, 0.0f});
  glow.transform().setLocalScale({30.0f, 22.0f, 1.0f});
  glow.add<engine::MeshRenderer>(engine::PrimitiveMesh::quad,
                                 engine::Material::create(worldColour("backdropGlow"), false, softDisc()));
}

// The rules panel: a full-screen dimming layer with the rules and a close button that removes
// this copy.
void buildRulesPanel(engine::Entity& root) {
  stretchRect(root);
  root.add<ui::Image>().color = theme().colour("scrim");
  root.add<ui::CanvasGroup>();
  root.add<FadeOnShow>();
  root.add<closeOnBack>().layer = kRulesCanvasOrder;  // the back key closes the topmost copy
  root.get<closeOnBack>()->destroyOnClose = true;
  engine::Entity& box = addHeadedPanel(root, "box", "Rules", {kCenter, kCenter, {0.0f, 0.0f}, {680.0f, 460.0f}});
  addLabel(box, "text",
           "Drive your robot with the left stick; your guns aim and fire by themselves.\n"
           "Stay inside the safe zone: outside it your robot burns.\n"
           "Heal at supply items, capture idle robots and collect scrap to level up.\n"
           "The last robot standing wins.",
           {kCenter, kCenter, {0.0f, 10.0f}, {600.0f, 260.0f}}, "body");
  const engine::Ref<engine::Entity> self(&root);
  auto close = [self] {
    if (self && self->world()) self->world()->destroy(*self);
  };
  addButton(box, "close", "OK", {kBottomCenter, kBottomCenter, {0.0f, 24.0f}, {180.0f, 60.0f}}, close,
            ButtonKind::primary);
}

const engine::Template& rulesTemplate() {
  static const engine::Template tmpl{"RulesPanel", buildRulesPanel};
  return tmpl;
}

// A small marker copied by the test grid builder.
const engine::Template& testCellTemplate() {
  static const engine::Template tmpl{"TestCell", [](engine::Entity& root) { root.setName("TestCell"); }};
  return tmpl;
}

// The wordmark stands in the middle of the room the profile and robot cards leave between them
// (the profile card is the wider), at any screen width.
constexpr float kWordmarkShift = 44.0f;

// The game's name over the stage, in the accent colour, with what it is under it.
void buildWordmark(engine::Entity& canvas) {
  ui::Text& mark = addLabel(canvas, "wordmark", "Kestrune", {kTop, kTop, {kWordmarkShift, -20.0f}, {296.0f, 76.0f}}, "wordmark");
  mark.bold = true;
  mark.wrap = false;
  mark.color = theme().colour("accent");
  ui::Text& line = addLabel(canvas, "tagline", "ROBOT BATTLE ROYALE", {kTop, kTop, {kWordmarkShift, -96.0f}, {296.0f, 28.0f}}, "caption");
  line.color = theme().colour("textMuted");
}

void buildPlayerName(engine::World& world, engine::Entity& canvas) {
  engine::Entity& field = addImage(canvas, "playerName", {kTopLeft, kTopLeft, {20.0f, -194.0f}, {240.0f, 50.0f}},
                                   "field")
                              .entity();
  ui::InputField& input = field.add<ui::InputField>();
  input.placeholder = "Player";
  input.characterLimit = 16;
  input.textDisplay = &addLabel(field, "Text", "", {kCenter, kCenter, {0.0f, 0.0f}, {212.0f, 44.0f}});
  input.textDisplay->color = theme().colour("fieldText");
  makeFieldReachable(input);
  saveplayerName& saver = world.createEntity("saveplayerName").add<saveplayerName>();
  saver.playerNameInput = &input;
  const engine::Ref<saveplayerName> save(&saver);
  input.onEndEdit = [save](const std::string&) {
    if (save) save->OnSaveName();
  };
  addButton(canvas, "saveName", "Save", {kTopLeft, kTopLeft, {270.0f, -194.0f}, {90.0f, 50.0f}}, [save] {
    if (save) save->OnSaveName();
  });
}

void buildRobotBrowser(engine::World& world, engine::Entity& canvas) {
  // The catalogue comes first: the browser reads it before its first frame.
  world.createEntity("roboholder").add<roboholder>().allrobots = robotTemplates();

  engine::Entity& stats = addHeadedPanel(canvas, "botStats", "Robot", {kTopRight, kTopRight, {-20.0f, -56.0f}, {260.0f, 266.0f}});
  robotInfoScript& info = stats.add<robotInfoScript>();
  const char* captions[] = {"Name", "Type", "Hit points", "Damage", "DPS", "Speed", "Long range"};
  engine::Ref<ui::Text>* ordered[] = {&info.botname, &info.bottype, &info.bothitpoint, &info.botdamage,
                                      &info.botdps, &info.botspeed, &info.botRange};
  const char* names[] = {"botname", "bottype", "bothitpoint", "botdamage", "botdps", "botspeed", "botRange"};
  for (int i = 0; i < 7; ++i) {
    engine::Entity& line = addRect(stats, std::string(names[i]) + "Row", {kTop, kTop, {0.0f, -46.0f - 30.0f * float(i)}, {236.0f, 30.0f}});
    ui::Text& caption = addLabel(line, "caption", captions[i], {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {108.0f, 30.0f}}, "caption");
    caption.align = ui::TextAlign::left;
    caption.color = theme().colour("textMuted");
    ui::Text& value = addLabel(line, names[i], "", {{1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {128.0f, 30.0f}}, "body");
    value.align = ui::TextAlign::right;
    value.bold = true;
    *ordered[i] = &value;
  }

  // The browser's robot stands between the paging buttons: the menu's camera looks at it from
  // in front and a little above.
  engine::Entity& camera = world.createEntity("menuCamera");
  camera.setTag("MainCamera");
  camera.transform().setPosition(kBrowserPosition + kBrowserCameraOffset);
  camera.transform().setEulerAngles(kBrowserCameraEuler);
  engine::Camera& view = camera.add<engine::Camera>();
  view.fieldOfView = kBrowserCameraFieldOfView;
  view.backgroundColor = worldColour("backdrop");
  buildBackdropGlow(world);

  engine::Entity& browserObject = world.createEntity("robotchanger");
  browserObject.transform().setPosition(kBrowserPosition);
  robotchanger& browser = browserObject.add<robotchanger>();
  buildTurntable(browserObject);
  browserObject.add<Turntable>();
  browser.botIS = &info;
  const engine::Ref<robotchanger> pager(&browser);
  addButton(canvas, "prevBot", "<", {kCenter, kCenter, {-300.0f, -24.0f}, {80.0f, 80.0f}}, [pager] {
    if (pager) pager->prevBot();
  });
  addButton(canvas, "nextBot", ">", {kCenter, kCenter, {300.0f, -24.0f}, {80.0f, 80.0f}}, [pager] {
    if (pager) pager->nextBot();
  });
}

void buildStoreButtons(engine::World& world, engine::Entity& canvas, const SceneSettings& settings) {
  ui::Button& rate = addButton(canvas, "ratingButton", "Rate", {kBottomRight, kBottomRight, {-20.0f, 30.0f}, {180.0f, 60.0f}});
  ratingScript& rating = rate.entity().add<ratingScript>();
  rating.storeWebBase = settings.storeWebBase;
  const engine::Ref<ratingScript> request(&rating);
  rate.addListener([request] {
    if (request) request->onClickRating();
  });
  moreapps& links = world.createEntity("moreapps").add<moreapps>();
  links.storeWebBase = settings.storeWebBase;
  const engine::Ref<moreapps> store(&links);
  addButton(canvas, "moreGames", "More games", {kBottomRight, kBottomRight, {-20.0f, 100.0f}, {180.0f, 60.0f}}, [store] {
    if (store) store->OnClickMoreApps();
  });
  addButton(canvas, "storePage", "Store page", {kBottomRight, kBottomRight, {-20.0f, 170.0f}, {180.0f, 60.0f}}, [store] {
    if (store) store->OnClickRate();
  });
}

// Returns the panel of the first start (destroyed at once at later starts).
engine::Entity& buildRules(engine::World& world, engine::Entity& canvas) {
  engine::Entity& holder = makeCanvas(world, "rules", kRulesCanvasOrder);
  engine::Entity& panel = holder.createChild("RulesPanel");
  buildRulesPanel(panel);
  panel.setActive(false);  // shown at the first start only
  rules& panelRules = holder.add<rules>();
  panelRules.rulesfab = &rulesTemplate();
  const engine::Ref<rules> show(&panelRules);
  addButton(canvas, "rulesButton", "Rules", {kBottomLeft, kBottomLeft, {20.0f, 30.0f}, {180.0f, 60.0f}}, [show] {
    if (show) show->showRules();
  });
  return panel;
}

// Built in four steps, so a background load of the menu moves the loader's bar.
void addMenuSteps(engine::SceneBuild& build, const SceneSettings& settings) {
  auto canvas = std::make_shared<engine::Ref<engine::Entity>>();
  auto rulesPanel = std::make_shared<engine::Ref<engine::Entity>>();
  build.step([canvas, settings](engine::World& w) {
    engine::Entity& root = makeCanvas(w, "menuCanvas", kMenuCanvasOrder);
    *canvas = &root;
    addButton(
        root, "play", "PLAY", {kBottomCenter, kBottomCenter, {0.0f, 30.0f}, {260.0f, 90.0f}},
        [] {
          if (levelLoader::ins) levelLoader::ins->loadscene(kBattleSceneIndex);
        },
        ButtonKind::primary);
    buildWordmark(root);
    buildAccount(w, root, settings);
    buildPlayerName(w, root);
  });
  build.step([canvas](engine::World& w) {
    if (*canvas) buildRobotBrowser(w, **canvas);
  });
  build.step([canvas, rulesPanel, settings](engine::World& w) {
    if (!*canvas) return;
    buildStoreButtons(w, **canvas, settings);
    *rulesPanel = &buildRules(w, **canvas);
    buildDifficultyButton(w, **canvas);
    buildReplaysButton(w, **canvas, settings.replayDir);
  });
  build.step([canvas, rulesPanel, settings](engine::World& w) {
    if (!*canvas) return;
    showfps& fps = addLabel(**canvas, "fps", "", {kTopRight, kTopRight, {-20.0f, -20.0f}, {120.0f, 30.0f}}, "caption")
                       .entity()
                       .add<showfps>();
    fps.mytext = fps.entity().get<ui::Text>();
    fps.entity().add<fpsRefresh>().display = &fps;
    addMenuSettings(w, **canvas);  // the settings screen; the counter follows its setting

    addSoundHook(w);  // the buttons' and the exit prompt's sounds reach it
    w.createEntity("exitgame").add<exitgame>();
    adsinit& ads = w.createEntity("adsinit").add<adsinit>();
    ads.googleGameID = settings.googleGameID;
    ads.appleGameID = settings.appleGameID;
    w.createEntity("testbuilder").add<testbuilder>().prefab = &testCellTemplate();
    buildMessageBox(w);
    // After the message box: the first-run greeting is one of its messages.
    // The greeting of a first start waits for the rules panel to be closed.
    w.createEntity("firstRun").add<tutMenuScript>().rulesPanel = *rulesPanel;
  });
}

}  // namespace

void registerMenuScene(engine::World& world, const SceneSettings& settings) {
  world.registerScene({kMenuSceneIndex, "menu", [settings](engine::SceneBuild& build) {
                         addMenuSteps(build, settings);
                       }});
}

}  // namespace kestrune::content
