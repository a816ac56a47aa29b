/*
 * On disabling, hands each particle child over to the world's delayed destruction.
 */
#include "presentation/ParticleUnparent.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/util/Log.h"

namespace kestrune {

void ParticleUnparent::onFirstFrame() { engine::log::line("particleunparent"); }

void ParticleUnparent::onDisable() {
  for (const engine::Ref<engine::Entity>& child : ParticleChild) {
    if (!child) continue;  // destroyed already: a second disabling does nothing for it
    // Detaching comes first: a child still parented would share this object's fate instead of
    // living on for timeToDestroy seconds.
    child->setParent(nullptr, true);
    if (engine::ParticleSystem* particles = child->get<engine::ParticleSystem>()) particles->stop();
    world().destroy(*child, timeToDestroy);
  }
}

}  // namespace kestrune
