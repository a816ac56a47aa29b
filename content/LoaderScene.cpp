#include "content/LoaderScene.h"

#include "content/Scenes.h"
#include "content/UiBuilders.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "frontend/levelLoader.h"
#include "frontend/screenFade.h"
#include "frontend/targetfps.h"
#include "online/mainnet.h"

namespace kestrune::content {
namespace {

namespace ui = engine::ui;

constexpr int kLoaderCanvasOrder = 100;  // the loader covers every scene it moves between
constexpr int kNetCanvasOrder = 110;     // the indicators stay visible over the loader
constexpr int kFadeCanvasOrder = 120;    // the veil between screens covers everything
constexpr glm::vec2 kLoaderPanel{640.0f, 220.0f};  // canvas units

// A canvas on an existing root, fitting the screen as the other front-end canvases do.
void makeCanvasFit(engine::Entity& root, int sortingOrder) {
  ui::Canvas& canvas = root.add<ui::Canvas>();
  canvas.sortingOrder = sortingOrder;
  canvas.fitScreen = true;
}

// The dialog is its own canvas root, so the whole of it survives scene loads, and a second copy
// made by a later load of scene 0 takes its canvas with it when it destroys itself.
void buildLoaderDialog(engine::World& world) {
  engine::Entity& root = world.createEntity("levelLoader");
  makeCanvasFit(root, kLoaderCanvasOrder);
  levelLoader& loader = addDialogParts<levelLoader>(root, kLoaderPanel);
  loader.dontdisable = true;  // its routines must run while it is hidden
  loader.donthideme = true;   // a load is never cancelled by the back key
  engine::Entity& panel = loader.Dialog->entity();
  ui::Text& brand = addLabel(panel, "caption", "Kestrune", {kTop, kTop, {0.0f, -20.0f}, {560.0f, 56.0f}}, "heading");
  brand.bold = true;
  brand.color = theme().colour("accent");
  addImage(panel, "barBack", {kCenter, kCenter, {0.0f, -10.0f}, {540.0f, 34.0f}}, "track");
  loader.progressbar = &addImage(panel, "progressbar", {kCenter, kCenter, {0.0f, -10.0f}, {530.0f, 24.0f}}, "accent");
  loader.progressbar->fillMethod = ui::FillMethod::horizontal;
  loader.progressbar->setFill(0.0f);
  loader.loadtext = &addLabel(panel, "loadtext", "0%", {kBottomCenter, kBottomCenter, {0.0f, 20.0f}, {200.0f, 40.0f}});
  loader.loadtext->color = theme().colour("textMuted");
}

// The veil between screens: the backdrop's colour over everything, taking no press.
void buildScreenFade(engine::World& world) {
  engine::Entity& root = world.createEntity("screenFade");
  makeCanvasFit(root, kFadeCanvasOrder);
  engine::Entity& veil = root.createChild("veil");
  stretchRect(veil);
  ui::Image& image = veil.add<ui::Image>();
  image.color = theme().colour("backdrop");
  image.raycastTarget = false;
  root.add<screenFade>().veil = &image;
}

void buildWebClient(engine::World& world, const SceneSettings& settings) {
  engine::Entity& root = world.createEntity("mainnet");
  makeCanvasFit(root, kNetCanvasOrder);
  // The indicators share the top-right corner: only one situation holds at a time.
  const Place corner{kTopRight, kTopRight, {-20.0f, -60.0f}, {180.0f, 36.0f}};
  auto indicator = [&](const char* name, const char* text) -> engine::Entity& {
    engine::Entity& e = addRect(root, name, corner);
    ui::Image& face = e.add<ui::Image>();
    face.color = theme().colour("warning");
    face.cornerRadius = theme().smallCornerRadius;
    addLabel(e, "Text", text, {kCenter, kCenter, {0.0f, 0.0f}, corner.size}, "caption").color =
        theme().colour("textOnAccent");
    e.setActive(false);
    return e;
  };
  engine::Entity& wifi = indicator("wifi", "Weak connection");
  engine::Entity& nonet = indicator("nonet", "No connection");
  engine::Entity& loadnet = indicator("loadnet", "Connecting...");
  mainnet& net = root.add<mainnet>();
  net.serverUrl = settings.serverUrl;
  net.wifi = &wifi;
  net.nonet = &nonet;
  net.loadnet = &loadnet;
}

}  // namespace

void registerLoaderScene(engine::World& world, const SceneSettings& settings) {
  world.registerScene({kLoaderSceneIndex, "loader", [settings](engine::SceneBuild& build) {
                         build.step([settings](engine::World& w) {
                           w.createEntity("targetfps").add<targetfps>();
                           buildLoaderDialog(w);
                           buildScreenFade(w);
                           if (!settings.serverUrl.empty()) buildWebClient(w, settings);
                         });
                       }});
}

}  // namespace kestrune::content
