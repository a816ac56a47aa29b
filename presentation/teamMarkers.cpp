/*
 * Draws two shapes into named sprites, then keeps a floating marker for each painted robot while
 * the setting is on. The pass after each frame depends on its order: drop markers whose robot is
 * gone or changed sides, make the missing ones, then place and turn those left. Markers refer to
 * their sprite by name, so registerSprites has to supply the pictures under the same names.
 */
#include "presentation/teamMarkers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "presentation/groupcolor.h"

namespace kestrune {
namespace {

constexpr int kPixels = 128;
constexpr float kOutline = 12.0f;  // pixels of black around the white shape
constexpr float kCanvasUnits = 100.0f;

// A white shape with a black outline from a signed distance (below 0 inside), in pixels.
template <class Distance>
engine::Image drawShape(Distance distance) {
  engine::Image image(kPixels, kPixels);
  for (int y = 0; y < kPixels; ++y) {
    for (int x = 0; x < kPixels; ++x) {
      // Measured from the image centre to the pixel centre: column 0 gives −63.5 and column 127
      // gives 63.5.
      const float d = distance(x + 0.5f - kPixels / 2.0f, y + 0.5f - kPixels / 2.0f);
      // Deeper than 12 pixels is white and the rim is black; pixels outside the shape stay as the
      // new image had them.
      if (d < -kOutline) {
        image.setPixel(x, y, engine::Color::white());
      } else if (d < 0) {
        image.setPixel(x, y, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
      }
    }
  }
  return image;
}

}  // namespace

void teamMarkers::registerSprites(engine::World& world) {
  auto* render = world.system<engine::RenderSystem>();
  if (!render) return;
  // 64 − 2 = 62 pixels, which leaves a 2 pixel margin between the circle and the image border.
  const float radius = kPixels / 2.0f - 2.0f;
  engine::Image circle = drawShape([radius](float x, float y) { return std::hypot(x, y) - radius; });
  // A triangle with its point down (image rows run top to bottom): the largest of its three
  // edges' signed distances.
  engine::Image triangle = drawShape([radius](float x, float y) {
    const float s = std::sqrt(3.0f) / 2.0f;
    // Each edge lies 31 pixels from the centre, so the lower point falls at y = 62, as far out as
    // the circle's rim.
    const float top = -y - radius * 0.5f;            // the flat edge, on top
    const float left = -s * x + 0.5f * y - radius * 0.5f;
    const float right = s * x + 0.5f * y - radius * 0.5f;
    return std::max({top, left, right});
  });
  render->registerSprite(kPlayerSprite, engine::Sprite::create(engine::Texture::create(std::move(circle))));
  render->registerSprite(kRivalSprite, engine::Sprite::create(engine::Texture::create(std::move(triangle))));
}

engine::Entity& teamMarkers::makeMarker(bool player) {
  engine::Entity& root = world().createEntity(player ? "playerMarker" : "rivalMarker");
  engine::ui::Canvas& canvas = root.add<engine::ui::Canvas>();
  canvas.worldSpace = true;
  // 2 / 100 = 0.02 world units per canvas unit, so the shape, 100 canvas units wide, is 2 world
  // units across.
  canvas.worldScale = kSize / kCanvasUnits;
  canvas.referenceResolution = {kCanvasUnits, kCanvasUnits};
  engine::Entity& shape = root.createChild("shape");
  engine::ui::RectLayout& rect = shape.add<engine::ui::RectLayout>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
  rect.sizeDelta = {kCanvasUnits, kCanvasUnits};
  engine::ui::Image& image = shape.add<engine::ui::Image>();
  image.sprite = player ? kPlayerSprite : kRivalSprite;
  image.raycastTarget = false;
  return root;
}

void teamMarkers::onAfterFrame() {
  // Markers of robots that are gone (or changed sides) go with them.
  for (Marker& m : markers_) {
    const groupcolor* colours = m.robot ? m.robot->get<groupcolor>() : nullptr;
    const bool player = colours && colours->paintedGroup() == "player";
    // A marker on the wrong side is destroyed, not repainted, because its sprite is chosen only in
    // makeMarker.
    if (m.marker && (!m.robot || m.robot->destroyPending() || player != m.player)) world().destroy(*m.marker);
  }
  // Must come before the search below: a robot that changed sides then counts as unknown and can
  // get its new marker in the same pass. It also leaves only entries with a live robot and marker,
  // which the last loop dereferences unchecked.
  std::erase_if(markers_, [](const Marker& m) { return !m.marker || m.marker->destroyPending(); });
  if (shown) {
    for (engine::Entity* robot : world().findAllWithTag("robot")) {
      const bool known = std::any_of(markers_.begin(), markers_.end(), [robot](const Marker& m) { return m.robot.get() == robot; });
      const groupcolor* colours = robot->get<groupcolor>();
      // An empty group, as before the first setcolors call, tells no side yet, so the robot is
      // looked at again next frame.
      if (known || !colours || colours->paintedGroup().empty()) continue;
      const bool player = colours->paintedGroup() == "player";
      markers_.push_back({robot, &makeMarker(player), player});
    }
  }
  const auto* render = world().system<engine::RenderSystem>();
  const engine::Camera* camera = render ? render->mainCamera() : nullptr;
  for (Marker& m : markers_) {
    engine::Entity& marker = *m.marker;
    // With the setting off, markers are kept inactive, so switching it on again reuses them.
    marker.setActive(shown);
    if (!shown) continue;
    marker.transform().setPosition(m.robot->transform().position() + glm::vec3(0.0f, kHeight, 0.0f));
    // Faces the camera, as the name tags do.
    if (camera) marker.transform().setRotation(camera->transform().rotation());
  }
}

}  // namespace kestrune
