#pragma once
// How the battle looks: robot bodies in team colours with turrets and barrels, the bars and name
// over each robot, the main camera, the sound singletons, and the arena pieces that exist in the
// scene. Plain primitives and colours we choose ourselves.
#include <string_view>

#include "battle/robotEnums.h"
#include "engine/core/fwd.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace kestrune {
class AudioHandler;
}

namespace kestrune::content {

// Team colours come from the theme (content/data/theme.json): a clear blue for the player, a
// clear red for the others, and for robots nobody drives (on capture points, until someone takes
// them over) a pale grey that says "free to take" rather than "enemy". With the colour-blind
// setting on they take their colour-blind forms (see applyTeamColours).
inline constexpr engine::Color kBattleBackground{0.16f, 0.2f, 0.14f, 1.0f};
inline constexpr engine::Color kGroundColour{0.36f, 0.55f, 0.3f, 1.0f};
// The safe zone's wall and ring: a cold cyan that stands apart from grass, stone and both teams.
inline constexpr engine::Color kZoneWallColour{0.3f, 0.85f, 1.0f, 0.35f};

// Scene objects are still being built when the looks are added, and the world's lookups skip
// objects under construction: this searches the world's list directly (first match, by name or
// by tag).
engine::Entity* findBuilt(engine::World& world, std::string_view name, bool byTag = false);

// A white disc whose alpha falls off from the centre: soft shadows and glows.
const engine::TexturePtr& softDisc();

// A checker of `cells` by `cells` squares in two faint tones of white, to multiply a ground's
// colour with, so that movement over the ground reads.
engine::TexturePtr groundPattern(int cells);

// Paints the team materials (shared by every robot) in their normal or colour-blind forms.
void applyTeamColours(bool colourBlind);

const engine::MaterialPtr& playerTeamMaterial();
const engine::MaterialPtr& enemyTeamMaterial();
const engine::MaterialPtr& idleRobotMaterial();  // before a robot first gets a driver

// Adds the body, turret and barrel meshes to a robot template's root (after its children
// "tag", "turret" and the guns exist), wires its team colours into groupcolor and lays out the
// name tag, health and level bars on its world-space canvas so that they face the camera.
void addRobotLooks(engine::Entity& root, MoveType movetype, robotType robottype);

// The look of an explosion effect's root: flash, fireball, shock ring and smoke that grow and
// fade each time the pooled effect is taken.
void addExplosionLooks(engine::Entity& root);
// The burn of a robot outside the safe zone: flames that flicker for as long as it is spawned.
void addBurnLooks(engine::Entity& root);
// The dust of a landing robot, anew each time the pooled effect is taken.
void addLandingLooks(engine::Entity& root);
// The flash at a gun's muzzle, anew each time the pooled effect is taken.
void addMuzzleLooks(engine::Entity& root);
// The heal of a supply item: a green glow with a bright cross.
void addHealLooks(engine::Entity& root);

// Dresses the battle scene once it is built: the main camera, the sound singletons, the HUD and
// minimap, and whatever arena pieces the scene holds (ground, zone ring).
void addBattleLooks(engine::World& world);
// The scene's named-sound hook (an AudioHandler on an object of its own), which every named sound
// request of the scene reaches.
AudioHandler& addSoundHook(engine::World& world);

}  // namespace kestrune::content
