#pragma once
// Draws the world each frame: collects every visible Renderer, the main camera and the UI
// canvases into a DrawList and hands it to the device (the GL device with a window, or the null
// device headless). Particle systems are advanced here in frame(), after the game's onFrame.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/System.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"

namespace engine {

class Camera;
class Entity;
namespace ui {
class Text;
}

class RenderSystem : public System {
 public:
  RenderSystem(World& world, std::unique_ptr<RenderDevice> device);

  RenderDevice& device() { return *device_; }
  SortingLayers& sortingLayers() { return layers_; }

  // Named sprites for UI images (ui::Image::sprite names one of these).
  void registerSprite(const std::string& name, SpritePtr sprite) { sprites_[name] = std::move(sprite); }
  SpritePtr sprite(const std::string& name) const;

  // The camera on the first active entity tagged "MainCamera"; null without one.
  Camera* mainCamera() const;

  // Writes the next rendered frame to path as PNG.
  void requestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
  // Outcome of the last screenshot asked for (a failure until one is written); whoever asked for
  // it decides what a missing picture means.
  const Result<void>& lastScreenshot() const { return lastScreenshot_; }

  // The list drawn last (tests read what was submitted without a GPU).
  const DrawList& lastDrawList() const { return list_; }

  void frame(float dt) override;
  bool runsWhilePaused() const override { return true; }  // a paused game is still drawn / still online
  void render() override;

  // Builds this frame's list without drawing it.
  void buildDrawList(DrawList& list);

 private:
  void collectUi(DrawList& list);
  // A text's size in device canvas units, grown by the player's text size where its box allows.
  float shownFontSize(const ui::Text& text, float width, float scale) const;
  // Appends the UI items of entity and its subtree, in drawing order, to out; layout units are
  // scaled by scale and moved by offset. Items are cut to clip (device canvas units) and to the
  // rectangle of every UiMask on the way down.
  void collectUiTree(std::vector<UiItem>& out, Entity& entity, float scale, glm::vec2 offset,
                     std::optional<Rect> clip);

  std::unique_ptr<RenderDevice> device_;
  SortingLayers layers_;
  std::map<std::string, SpritePtr> sprites_;
  DrawList list_;
  std::vector<UiItem> worldItems_;  // reused between frames
  std::optional<std::string> screenshotPath_;
  Result<void> lastScreenshot_ = fail("no screenshot was taken");
};

}  // namespace engine
