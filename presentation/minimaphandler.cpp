/*
 * Finds both zone objects by tag before the first frame, then turns world x and z into map x and y
 * each frame. Nothing is updated until the player, both zones and the map image are all set.
 */
#include "presentation/minimaphandler.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace kestrune {

void minimaphandler::onFirstFrame() {
  nextzone = world().findWithTag("nextzone");
  safezone = world().findWithTag("safezone");
}

void minimaphandler::onFrame() {
  if (!player || !nextzone || !safezone || !mappos) return;
  const glm::vec3 p = player->transform().position();
  // The image moves against the player: at world x = 100 it sits at 512 − 256 = 256.
  mappos->transform().setLocalPosition({kMapOffset - kMapScale * p.x, kMapOffset - kMapScale * p.z, 0.0f});

  const glm::vec3 marker = nextzone->transform().position();
  const float distance = glm::length(marker - p);  // height counts too
  if (arrow) {
    // The zone's x scale sets the distance: with a scale of 40 the arrow shows beyond 100 world
    // units.
    if (distance > kArrowThresholdFactor * nextzone->transform().localScale().x) {
      arrow->setActive(true);
      const glm::vec3 v = marker - p;
      // Heading from world +z toward +x, degrees in [0, 360).
      float heading = std::atan2(v.x, v.z) * 57.29578f;
      if (heading < 0) heading += 360.0f;
      arrow->transform().setRotation(engine::math::euler(0.0f, 0.0f, -heading));
    } else {
      arrow->setActive(false);
    }
  }

  const glm::vec3 n = nextzone->transform().localPosition();
  const glm::vec3 s = safezone->transform().localPosition();
  if (uinextzone) {
    uinextzone->transform().setLocalScale(nextzone->transform().localScale());
    uinextzone->transform().setLocalPosition({kMapScale * n.x, kMapScale * n.z, 0.0f});
  }
  if (uisafezone) {
    uisafezone->transform().setLocalScale(safezone->transform().localScale());
    // This ring does not move with the image, so the image's position is added here; the other
    // ring is its child and needs no such term.
    uisafezone->transform().setLocalPosition(mappos->transform().localPosition() +
                                             glm::vec3(kMapScale * s.x, kMapScale * s.z, 0.0f));
  }
}

}  // namespace kestrune
