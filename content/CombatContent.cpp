/*
 * Turns combat.json into templates for bullets and their effects, then gives robots and the battle
 * scene the objects that use them. Whichever call first needs the tuning builds one process-wide
 * catalogue, and later calls read from it. Effect templates are created before the bullets,
 * because each bullet finds its three effects by position. Wiring a robot hands its guns pointers
 * to bullet templates, and the scene's pool is registered with those same template objects.
 */
#include "content/CombatContent.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/robotController.h"
#include "battle/ObjectPool.h"
#include "combat/bulletController.h"
#include "combat/damager.h"
#include "combat/turretController.h"
#include "combat/weapon.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/Looks.h"
#include "content/Theme.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "battle/unspawnAfter.h"
#include "presentation/BEBillboard3D.h"

namespace kestrune::content {

namespace {

// Alpha is fixed at 1, so a fourth number in the file is ignored; fewer than three makes at()
// throw. [1, 0.5, 0] gives an opaque orange.
engine::Color readColour(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), 1.0f};
}

// A one-shot burst. The single time value drives the emitter's duration, the particles' lifetime
// and the delay before the object is unspawned.
struct EffectDescription {
  engine::Color colour;
  int burst = 0;
  float seconds = 1;
};

// The defaults only matter for the built-in fallback bullet: readData overwrites each field of a
// bullet that comes from the file.
struct BulletDescription {
  std::string name;
  glm::vec3 size{0.2f, 0.2f, 0.6f};
  engine::Color player;
  engine::Color enemy;
  float trailSeconds = 0.2f;
  float maxFlightDistance = 60;
  float maxFlightSeconds = 5;
  float unspawnTime = 3;
};

// The layers are not read from the JSON; they keep the values CombatLayers takes from
// battle/BattleLayers.h.
struct CombatData {
  CombatLayers layers;
  std::vector<BulletDescription> bullets;
  EffectDescription muzzle, hitPlayer, hitEnemy;
  float hidespeed = 1.5f;
  float upspeed = 0;
};

EffectDescription readEffect(const nlohmann::json& j) {
  return {readColour(j.at("colour")), j.at("burst").get<int>(), j.at("seconds").get<float>()};
}

// Every key is required: at() throws on a missing one and get() on a wrong type, so one faulty
// bullet discards the whole result and no half-filled data is returned. The order of the bullets
// matters, since bulletFor picks them by position.
CombatData readData(const nlohmann::json& j) {
  CombatData data;
  for (const nlohmann::json& b : j.at("bullets")) {
    BulletDescription d;
    d.name = b.at("name").get<std::string>();
    const auto& size = b.at("size");
    d.size = {size.at(0).get<float>(), size.at(1).get<float>(), size.at(2).get<float>()};
    d.player = readColour(b.at("player"));
    d.enemy = readColour(b.at("enemy"));
    d.trailSeconds = b.at("trailSeconds").get<float>();
    d.maxFlightDistance = b.at("maxFlightDistance").get<float>();
    d.maxFlightSeconds = b.at("maxFlightSeconds").get<float>();
    d.unspawnTime = b.at("unspawnTime").get<float>();
    data.bullets.push_back(d);
  }
  data.muzzle = readEffect(j.at("muzzle"));
  data.hitPlayer = readEffect(j.at("hitPlayer"));
  data.hitEnemy = readEffect(j.at("hitEnemy"));
  data.hidespeed = j.at("damageNumber").at("hidespeed").get<float>();
  data.upspeed = j.at("damageNumber").at("upspeed").get<float>();
  return data;
}

// With looping off and an emit rate of 0, the particles come from the burst count alone. The end
// colour repeats the start colour with alpha 0, so they fade without shifting hue.
void buildEffect(engine::Entity& root, const EffectDescription& effect) {
  engine::ParticleSystem& particles = root.add<engine::ParticleSystem>();
  engine::ParticleSettings& settings = particles.settings();
  settings.loop = false;
  settings.burst = effect.burst;
  settings.emitRate = 0;
  settings.duration = effect.seconds;
  settings.lifetime = effect.seconds;
  settings.startColor = effect.colour;
  settings.endColor = {effect.colour.r, effect.colour.g, effect.colour.b, 0.0f};
  // The same number as the particle lifetime, so the removal delay matches the fade; a change to
  // one needs the other.
  root.add<unspawnAfter>().aftertime = effect.seconds;
}

// owned holds the templates, and the two other lists only point into it. The pointers stay valid
// while owned grows, because the vector moves the unique_ptrs and not the templates behind them.
struct Catalogue {
  CombatData data;
  std::vector<std::unique_ptr<engine::Template>> owned;
  std::vector<const engine::Template*> pooled;
  std::vector<const engine::Template*> bullets;  // bullets[0] medium range, bullets[1] long range
};

// Takes the catalogue as a parameter instead of calling catalogue() or combatLayers(), so it does
// not depend on the static in catalogue() being initialised already.
void buildBullet(engine::Entity& root, const BulletDescription& d, const Catalogue& c, engine::MaterialPtr mine,
                 engine::MaterialPtr theirs) {
  root.setLayer(c.data.layers.bullet);  // what its sweep meets
  bulletController& bc = root.add<bulletController>();
  bc.size = d.size;
  bc.unspawnTime = d.unspawnTime;
  bc.maxFlightDistance = d.maxFlightDistance;
  bc.maxFlightSeconds = d.maxFlightSeconds;
  // These indices follow the push order in catalogue(): 0 is the muzzle flash, 1 the player hit, 2
  // the enemy hit. Inserting a template ahead of them would silently swap the effects.
  bc.muzzlePrefab = c.owned[0].get();
  bc.bluehitfab = c.owned[1].get();
  bc.redhitfab = c.owned[2].get();
  bc.mygroup = mine;
  bc.enemygroup = theirs;

  engine::Entity& look = root.createChild("look");
  look.setLayer(c.data.layers.bullet);
  // The size scales this child only; the root and the trail beside it do not inherit it.
  look.transform().setLocalScale(d.size);
  // The cube starts in the enemy material. The controller receives this renderer together with
  // both materials.
  engine::MeshRenderer& mesh = look.add<engine::MeshRenderer>(engine::PrimitiveMesh::cube, theirs);
  bc.rn = mesh;
  bc.deactives.emplace_back(look);
  engine::Entity& streak = root.createChild("trail");
  streak.setLayer(c.data.layers.bullet);
  engine::TrailRenderer& trail = streak.add<engine::TrailRenderer>();
  trail.path.time = d.trailSeconds;
  trail.path.startWidth = d.size.x;
}

// Builds everything on the first call. Initialisation of a local static runs once even when
// several threads arrive together, but entering it again from inside is undefined, so the code in
// the lambda must work through made and never call catalogue().
const Catalogue& catalogue() {
  // Never destroyed, for the same reason as the robot catalogue: the prototypes must outlive
  // every world and the engine's object slots at exit.
  static const Catalogue* const instance = [] {
    auto* made = new Catalogue;
    CombatData fallback;  // one plain bullet, so that guns still have something to fire
    fallback.bullets.emplace_back().name = "bullet";
    made->data = valueOrReport(readEmbeddedJson<CombatData>("combat.json", readData), "combat.json", fallback);
    const CombatData& data = made->data;
    // The builder captures a copy of the effect, so it does not depend on the local reference to
    // data.
    made->owned.push_back(std::make_unique<engine::Template>(
        "muzzle flash", [effect = data.muzzle](engine::Entity& root) {
          buildEffect(root, effect);
          addMuzzleLooks(root);
        }));
    made->owned.push_back(std::make_unique<engine::Template>(
        "player hit", [effect = data.hitPlayer](engine::Entity& root) { buildEffect(root, effect); }));
    made->owned.push_back(std::make_unique<engine::Template>(
        "enemy hit", [effect = data.hitEnemy](engine::Entity& root) { buildEffect(root, effect); }));
    // The two materials are created once for each kind of bullet and captured by its builder, so
    // building another copy creates no new ones. Capturing the raw made pointer works because the
    // catalogue is never deleted.
    for (const BulletDescription& d : data.bullets) {
      engine::MaterialPtr mine = engine::Material::create(d.player, false);
      engine::MaterialPtr theirs = engine::Material::create(d.enemy, false);
      made->owned.push_back(std::make_unique<engine::Template>(
          d.name, [d, made, mine, theirs](engine::Entity& root) { buildBullet(root, d, *made, mine, theirs); }));
      made->bullets.push_back(made->owned.back().get());
    }
    // Filled last, so it covers the effects as well as the bullets: a file with two bullets gives
    // five pointers.
    for (const auto& tmpl : made->owned) made->pooled.push_back(tmpl.get());
    return made;
  }();
  return *instance;
}

}  // namespace

const CombatLayers& combatLayers() { return catalogue().data.layers; }

const std::vector<const engine::Template*>& combatPoolTemplates() { return catalogue().pooled; }

const engine::Template& bulletFor(const Weapons& record) {
  const auto& bullets = catalogue().bullets;
  // A long-range weapon takes index 1 only if a second bullet exists. With the one-bullet fallback
  // it takes index 0, like the other ranges.
  const size_t index = record.wprange == weaponRange::longRange && bullets.size() > 1 ? 1 : 0;
  return *bullets[index];
}

// One long-range weapon is enough for the long radius, and a robot without weapons gets the medium
// one. rc.weapons must therefore be filled before this call.
engine::SphereCollider& addTurretSphere(engine::Entity& turret, const robotController& rc) {
  bool longRange = false;
  for (const Weapons& record : rc.weapons) longRange = longRange || record.wprange == weaponRange::longRange;
  turret.setLayer(combatLayers().turret);
  // A trigger of the robot's own body (the nearest body up the tree), so the robot's own shapes
  // are never reported to it.
  engine::SphereCollider& sphere = turret.add<engine::SphereCollider>();
  sphere.setRadius(longRange ? robotController::kLongRange : robotController::kMediumRange);
  sphere.setTrigger(true);
  return sphere;
}

// Does nothing to a robot without a "turret" child. Like the sphere's radius, the bullets are
// chosen from rc.weapons as it stands now; weapons added later are not wired here.
void addRobotCombat(engine::Entity& root, robotController& rc) {
  engine::Entity* turret = root.findChild("turret");
  if (!turret) return;
  addTurretSphere(*turret, rc);
  turretController& tc = turret->add<turretController>();
  tc.robotRC = rc;
  for (engine::Entity* gun : turret->children()) {
    weapon* w = gun->get<weapon>();
    if (!w) continue;
    w->robotTC = tc;
    // wpNumber is an index into the robot's weapons. With two weapons, 0 and 1 get a bullet, while
    // -1 or 2 leaves bulletFap as it was, although the turret link above is already set.
    if (w->wpNumber >= 0 && size_t(w->wpNumber) < rc.weapons.size()) w->bulletFap = &bulletFor(rc.weapons[size_t(w->wpNumber)]);
  }
}

// The templates are assigned only when the pool is created, so a repeated call does not wipe out
// those that other content has added since.
ObjectPool& battlePool(engine::World& world) {
  for (ObjectPool* pool : world.findObjectsOfType<ObjectPool>(true)) {
    if (!pool->keptAcrossLoads()) return *pool;
  }
  // The battle's own pool: copies never outlive the scene, so a reused bullet never keeps the HUD
  // of an earlier battle.
  ObjectPool& pool = world.createEntity("ObjectPool").add<ObjectPool>();
  pool.templates = combatPoolTemplates();
  return pool;
}

void addCombatToScene(engine::World& world) {
  // Called for its effect alone: the pool exists from here on, whether or not other content asked
  // for it earlier.
  battlePool(world);

  engine::Entity& number = world.createEntity("damager");
  number.add<engine::ui::Canvas>().worldSpace = true;
  number.add<BEBillboard3D>();  // read face on from the battle's camera
  engine::Entity& shown = number.createChild("text");
  engine::ui::RectLayout& rect = shown.add<engine::ui::RectLayout>();
  // At that scale the text box measures 6 by 2 world units.
  rect.sizeDelta = {600.0f, 200.0f};  // canvas units of 1/100 world unit
  engine::ui::Text& text = shown.add<engine::ui::Text>();
  text.fontSize = theme().fontSize("damageNumber");
  text.bold = true;
  text.wrap = false;
  text.raycastTarget = false;
  text.color.a = 0;  // nothing shown until the first hit
  // The component sits on the canvas object while the text is on its child, so the text has to be
  // handed over explicitly.
  damager& numbers = number.add<damager>();
  numbers.dmtext = text;
  numbers.hidespeed = catalogue().data.hidespeed;
  numbers.upspeed = catalogue().data.upspeed;
}

}  // namespace kestrune::content
