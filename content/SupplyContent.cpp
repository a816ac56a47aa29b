/*
 * Turns the supply description in supplies.json into templates for items, capture points, effects
 * and scrap, and sets up the objects that place them in a battle. readSupplyData parses and checks
 * the text, supplyData keeps the one parsed copy, and templates() makes the shared set whose
 * builders read from it. addSupplies then hands templates and counts to an itemSpawner and a
 * ScrapPlacer, which picks its scrap in its first frame. Robots get their collecting trigger
 * separately through addCollectionVolume, and supplySummary reads the resulting figures back out
 * of a world.
 */
#include "content/SupplyContent.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "battle/BattleLayers.h"
#include "battle/collectMass.h"
#include "battle/hitExplodeScript.h"
#include "battle/itemSpawner.h"
#include "battle/itemscript.h"
#include "battle/massScript.h"
#include "battle/robotController.h"
#include "battle/robotGetter.h"
#include "battle/rotateItem.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/Looks.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"

namespace kestrune::content {

namespace {

// Removes a one-shot effect once it has played.
class EffectLifetime : public engine::Component {
 public:
  // The time comes in through the constructor because onCreate already needs it; a field set after
  // add could come too late.
  explicit EffectLifetime(float seconds) : seconds_(seconds) {}
  void onCreate() override { world().destroy(entity(), seconds_); }

 private:
  float seconds_;
};

// Places the battle's scrap objects, after the navigation mesh is baked.
class ScrapPlacer : public engine::Component {
 public:
  // Held as a Ref and looked up again in onFirstFrame, which places nothing if the spawner cannot
  // be found.
  engine::Ref<itemSpawner> points;  // draws the random arena points
  int count = 0;

  void onFirstFrame() override {
    const std::vector<const engine::Template*>& kinds = scrapTemplates();
    itemSpawner* spawner = points.get();
    // With no kinds there is no valid index to draw, so an empty list ends here, before the random
    // source is touched.
    if (kinds.empty() || !spawner) return;
    engine::World& w = world();
    for (int i = 0; i < count; ++i) {
      // The kind comes from the world's random source, whose state is part of the match's state
      // hash. One more or one fewer draw here shifts the draws that follow, so the same seed would
      // no longer play the same match.
      const engine::Template* kind = kinds[size_t(w.random().range(0, int(kinds.size())))];
      w.spawn(*kind, spawner->randomArenaPoint());
    }
  }
};

// ---- looks: what the renderer draws; nothing in the rules reads them ----------------------

void addItemLook(engine::Entity& look, engine::PrimitiveMesh shape, engine::Color color) {
  look.transform().setLocalScale(glm::vec3(0.8f));
  look.add<engine::MeshRenderer>(shape, engine::Material::create(color));
}

void addPieceLook(engine::Entity& piece, const glm::vec3& size) {
  // On a child, so that the box follows the piece's shrinking scale without a collider of its own.
  engine::Entity& look = piece.createChild("look");
  look.transform().setLocalScale(size);
  look.add<engine::MeshRenderer>(engine::PrimitiveMesh::cube, engine::Material::create({0.45f, 0.45f, 0.5f}));
}

// One burst of 24 particles and no steady emission. They live as long as EffectLifetime waits
// before removing the entity, and fade to zero alpha in their own colour over that time, so
// nothing visible is cut off at the end.
void addEffectParticles(engine::Entity& root, engine::Color color, float seconds) {
  engine::ParticleSystem& particles = root.add<engine::ParticleSystem>();
  engine::ParticleSettings& p = particles.settings();
  p.burst = 24;
  p.emitRate = 0;
  p.loop = false;
  p.duration = seconds;
  p.lifetime = seconds;
  p.speed = 3.0f;
  p.speedSpread = 0.5f;
  p.startColor = color;
  p.endColor = {color.r, color.g, color.b, 0.0f};
  p.shapeRadius = 1.0f;
}

engine::SphereCollider& addTrigger(engine::Entity& entity, float radius) {
  engine::SphereCollider& trigger = entity.add<engine::SphereCollider>();
  trigger.setRadius(radius);
  trigger.setTrigger(true);
  return trigger;
}

// Both parts get the same seconds on purpose: a shorter lifetime would remove the particles in
// mid-fade, a longer one would keep an empty entity around.
void buildEffect(engine::Entity& root, float seconds, engine::Color color) {
  root.add<EffectLifetime>(seconds);
  addEffectParticles(root, color, seconds);
}

// The script sits on the root together with the trigger, and gets a reference to each of the three
// looks. All three start inactive, so an item shows nothing until one of them is switched on.
void buildItem(engine::Entity& root, const SupplyData& data) {
  root.setTag("item");
  root.setLayer(layers::item);
  addTrigger(root, data.itemTriggerRadius);
  itemscript& script = root.add<itemscript>();
  // Reaches back into templates(), so an item must not be built while that set is still being
  // made: entering a static's initialisation again from within itself is undefined behaviour.
  script.healtheffect = &healEffectTemplate();
  // The looks turn together; the health look is switched on by the item itself.
  engine::Entity& look = root.createChild("look");
  look.transform().setLocalPosition({0.0f, data.itemLookHeight, 0.0f});
  look.add<rotateItem>();
  engine::Entity& health = look.createChild("healthchild");
  health.setActive(false);
  addItemLook(health, engine::PrimitiveMesh::cube, {0.9f, 0.2f, 0.2f});
  script.healthchild = health;
  engine::Entity& shield = look.createChild("shildchild");
  shield.setActive(false);
  addItemLook(shield, engine::PrimitiveMesh::sphere, {0.2f, 0.5f, 0.95f});
  script.shildchild = shield;
  engine::Entity& ammo = look.createChild("ammochild");
  ammo.setActive(false);
  addItemLook(ammo, engine::PrimitiveMesh::cylinder, {0.95f, 0.8f, 0.2f});
  script.ammochild = ammo;
}

// Builds the trigger with its robotGetter on the root and two world-space canvases below it, one
// for the ring and rarity marks, one for the name. The getter finds none of these by name; each
// reference it uses has to be assigned here, so a new mark needs both a child and an assignment.
void buildCapturePoint(engine::Entity& root, const SupplyData& data) {
  root.setLayer(layers::item);
  addTrigger(root, data.pointTriggerRadius);
  robotGetter& getter = root.add<robotGetter>();
  engine::Entity& marks = root.createChild("marks");
  marks.transform().setLocalPosition({0.0f, data.ringHeight, 0.0f});
  marks.add<engine::ui::Canvas>().worldSpace = true;
  engine::ui::Image& ring = marks.createChild("ring").add<engine::ui::Image>();
  ring.sprite = "ring";
  ring.fillMethod = engine::ui::FillMethod::radial;
  // The ring is filled radially and starts empty, so no progress shows on a fresh point.
  ring.fillAmount = 0;
  getter.circleImage = ring;
  // One colour per rarity, common to legendary.
  auto hexagon = [&marks](const char* name, glm::vec4 color) {
    engine::Entity& mark = marks.createChild(name);
    engine::ui::Image& image = mark.add<engine::ui::Image>();
    image.sprite = "hexagon";
    image.color = color;
    mark.setActive(false);
    // Refers to the mark's entity and not to its image, because the whole entity starts inactive
    // and is what has to be activated to show it.
    return engine::Ref<engine::Entity>(mark);
  };
  getter.hex_common = hexagon("hex_common", {0.75f, 0.75f, 0.75f, 1.0f});
  getter.hex_rare = hexagon("hex_rare", {0.25f, 0.55f, 1.0f, 1.0f});
  getter.hex_epic = hexagon("hex_epic", {0.7f, 0.3f, 0.95f, 1.0f});
  getter.hex_legendary = hexagon("hex_legendary", {1.0f, 0.7f, 0.1f, 1.0f});
  engine::Entity& label = root.createChild("label");
  label.transform().setLocalPosition({0.0f, data.labelHeight, 0.0f});
  label.add<engine::ui::Canvas>().worldSpace = true;
  getter.robotname = label.createChild("robotname").add<engine::ui::Text>();
}

// One root carries the trigger and the heap script, and each listed position becomes a child with
// a massScript. Size and mass are stored on the heap script because the pieces have no body or box
// yet that could hold them.
void buildScrap(engine::Entity& root, const ScrapDescription& scrap) {
  // On the items' layer the volume hears robots only, never its own pieces.
  root.setLayer(layers::item);
  addTrigger(root, scrap.triggerRadius);
  // The pieces wait without physics bodies; the burst gives each its body and box.
  hitExplodeScript& heap = root.add<hitExplodeScript>();
  heap.pieceSize = scrap.pieceSize;
  heap.pieceMass = scrap.pieceMass;
  for (size_t i = 0; i < scrap.pieces.size(); ++i) {
    // Numbered in the order of the description, which for stacked scrap means the bottom layer
    // first.
    engine::Entity& piece = root.createChild("piece" + std::to_string(i));
    piece.setLayer(layers::minimap);  // not collectable before the collect delay
    piece.transform().setLocalPosition(scrap.pieces[i]);
    piece.add<massScript>();
    addPieceLook(piece, scrap.pieceSize);
  }
}

// Values the templates cannot be built from, or null when all are usable.
const char* invalidValue(const SupplyData& data) {
  // Written as !(x > 0) rather than x <= 0 so that a NaN is refused as well; zero is refused too.
  if (!(data.itemTriggerRadius > 0) || !(data.pointTriggerRadius > 0) || !(data.collectionRadius > 0)) {
    return "trigger radii must be above 0";
  }
  // Zero passes here, unlike for the radii: it is a valid time, just as a count of zero below
  // means that none are placed.
  if (data.healEffectSeconds < 0 || data.upgradeEffectSeconds < 0) return "effect times must not be negative";
  if (data.itemNumber < 0 || data.itemBotLegendary < 0 || data.itemBotEpic < 0 || data.itemBotRare < 0 ||
      data.itemBotCommon < 0 || data.scrapObjects < 0) {
    return "counts must not be negative";
  }
  // Without this check ScrapPlacer would find no kinds and silently place nothing, although the
  // data asks for scrap.
  if (data.scrapObjects > 0 && data.scrap.empty()) return "scrap objects are placed but none is described";
  for (const ScrapDescription& scrap : data.scrap) {
    // Also catches a "layers" value of 0 or less, since stacking then adds no pieces at all.
    if (scrap.pieces.empty() || !(scrap.triggerRadius > 0) || !(scrap.pieceMass > 0)) {
      return "every scrap object needs pieces, a trigger radius and a piece mass above 0";
    }
  }
  return nullptr;
}

// scrapOwned owns the scrap templates and scrap lists the same ones, in the same order, as the
// plain pointers handed to callers. Those pointers stay valid while scrapOwned grows, because each
// template has its own heap allocation and only the unique_ptr moves.
struct Templates {
  std::unique_ptr<engine::Template> item, capturePoint, healEffect, upgradeEffect;
  std::vector<std::unique_ptr<engine::Template>> scrapOwned;
  std::vector<const engine::Template*> scrap;
};

const Templates& templates() {
  // Never destroyed, like the robot catalogue: prototypes must outlive every world of the process.
  static const Templates* const instance = [] {
    auto* made = new Templates;
    // The first request for any template therefore also loads the supply data, if nothing has done
    // so before.
    const SupplyData& data = supplyData();
    made->item = std::make_unique<engine::Template>("item", [](engine::Entity& root) { buildItem(root, supplyData()); });
    made->capturePoint = std::make_unique<engine::Template>(
        "capture point", [](engine::Entity& root) { buildCapturePoint(root, supplyData()); });
    made->healEffect = std::make_unique<engine::Template>(
        "heal effect", [](engine::Entity& root) {
          buildEffect(root, supplyData().healEffectSeconds, {0.3f, 1.0f, 0.4f});
          addHealLooks(root);
        });
    made->upgradeEffect = std::make_unique<engine::Template>(
        "upgrade effect", [](engine::Entity& root) { buildEffect(root, supplyData().upgradeEffectSeconds, {1.0f, 0.85f, 0.2f}); });
    for (const ScrapDescription& scrap : data.scrap) {
      // The builder captures its description by value, so each template carries its own copy and
      // does not depend on the loop's reference.
      made->scrapOwned.push_back(
          std::make_unique<engine::Template>(scrap.name, [scrap](engine::Entity& root) { buildScrap(root, scrap); }));
      made->scrap.push_back(made->scrapOwned.back().get());
    }
    return made;
  }();
  return *instance;
}

}  // namespace

// Keys read with at() are required: a missing key or a wrong type throws, and the handler below
// turns that into a failed result with the library's message. Only "layers" may be left out.
// Values are checked once everything has been read, so a syntax or type error is reported before a
// bad number.
engine::Result<SupplyData> readSupplyData(std::string_view jsonText) {
  try {
    const nlohmann::json j = nlohmann::json::parse(jsonText);
    SupplyData data;
    const nlohmann::json& item = j.at("item");
    data.itemTriggerRadius = item.at("triggerRadius").get<float>();
    data.itemLookHeight = item.at("lookHeight").get<float>();
    data.healEffectSeconds = item.at("healEffectSeconds").get<float>();
    const nlohmann::json& point = j.at("capturePoint");
    data.pointTriggerRadius = point.at("triggerRadius").get<float>();
    data.ringHeight = point.at("ringHeight").get<float>();
    data.labelHeight = point.at("labelHeight").get<float>();
    data.collectionRadius = j.at("collectionRadius").get<float>();
    data.upgradeEffectSeconds = j.at("upgradeEffectSeconds").get<float>();
    const nlohmann::json& spawner = j.at("spawner");
    data.itemNumber = spawner.at("itemNumber").get<int>();
    data.itemBotLegendary = spawner.at("itemBotLegendary").get<int>();
    data.itemBotEpic = spawner.at("itemBotEpic").get<int>();
    data.itemBotRare = spawner.at("itemBotRare").get<int>();
    data.itemBotCommon = spawner.at("itemBotCommon").get<int>();
    data.scrapObjects = j.at("scrapObjects").get<int>();
    for (const nlohmann::json& s : j.at("scrap")) {
      ScrapDescription scrap;
      scrap.name = s.at("name").get<std::string>();
      scrap.triggerRadius = s.at("triggerRadius").get<float>();
      scrap.pieceSize = readVec3(s.at("pieceSize"));
      scrap.pieceMass = s.at("pieceMass").get<float>();
      // "layers" stacks the listed pieces that many times, each layer one piece height higher.
      const int layers = s.value("layers", 1);
      for (int layer = 0; layer < layers; ++layer) {
        // With a piece height of 0.5, 3 layers and 4 listed pieces, the list gets 12 entries: the
        // four as written, then raised by 0.5, then by 1.0.
        const glm::vec3 up(0.0f, scrap.pieceSize.y * float(layer), 0.0f);
        for (const nlohmann::json& p : s.at("pieces")) scrap.pieces.push_back(readVec3(p) + up);
      }
      data.scrap.push_back(std::move(scrap));
    }
    if (const char* fault = invalidValue(data)) return engine::fail(fault);
    return data;
  } catch (const nlohmann::json::exception& e) {
    return engine::fail(e.what());
  }
}

// Parsed on the first call and kept for the life of the process; later calls return the same
// object, so references into it stay valid.
const SupplyData& supplyData() {
  static const SupplyData data = valueOrReport(readSupplyData(embeddedFile("supplies.json")), "supplies.json");
  return data;
}

// The first call to any of these accessors creates the whole set. The set is never freed, so
// callers may keep the addresses, as the spawner and the robot controllers do.
const engine::Template& itemTemplate() { return *templates().item; }
const engine::Template& capturePointTemplate() { return *templates().capturePoint; }
const engine::Template& healEffectTemplate() { return *templates().healEffect; }
const engine::Template& upgradeEffectTemplate() { return *templates().upgradeEffect; }
const std::vector<const engine::Template*>& scrapTemplates() { return templates().scrap; }

// Call it after the robot has its robotController: without one the volume is still added, but no
// upgrade effect is assigned, and nothing here makes up for that later.
void addCollectionVolume(engine::Entity& robotRoot) {
  robotRoot.add<collectMass>();
  // A trigger on a layer of its own that meets mass pieces, scrap objects and the zone only: on
  // the robots' layer its radius of 8 would also overlap the ground, walls, props, every robot and
  // turret range nearby, more than half of a battle's pairs, all of them ignored by their
  // listeners. Items and capture points answer only to shapes tagged "robot", so they ignore it.
  engine::Entity& volume = robotRoot.createChild("collectMass");
  // The volume is a child because the layer is set per entity; on the root it would replace the
  // robot's own layer.
  volume.setLayer(layers::collector);
  addTrigger(volume, supplyData().collectionRadius);
  if (robotController* controller = robotRoot.get<robotController>()) controller->upgradeEffect = &upgradeEffectTemplate();
}

// Mass is summed over every robotController found, idle robots included, but the highest level
// counts only those tagged "robot". With robots at levels 2 and 4 and an idle one at 5,
// highestLevel is 4.
SupplySummary supplySummary(const engine::World& world) {
  SupplySummary summary;
  summary.itemsLeft = int(world.findAllWithTag("item").size());
  summary.idleRobots = int(world.findAllWithTag("itembot").size());
  for (const robotController* rc : world.findObjectsOfType<robotController>()) {
    summary.massCollected += rc->collectedMass;
    if (rc->entity().compareTag("robot")) summary.highestLevel = std::max(summary.highestLevel, rc->curLevel);
  }
  return summary;
}

// Creates both placing objects once for a world. The spawner comes first because the scrap placer
// refers to it for its arena points.
void addSupplies(engine::World& world) {
  const SupplyData& data = supplyData();
  engine::Entity& object = world.createEntity("itemSpawner");
  itemSpawner& spawner = object.add<itemSpawner>();
  spawner.item = &itemTemplate();
  spawner.itembot = &capturePointTemplate();
  spawner.itemNumber = data.itemNumber;
  spawner.itemBotLegendary = data.itemBotLegendary;
  spawner.itemBotEpic = data.itemBotEpic;
  spawner.itemBotRare = data.itemBotRare;
  spawner.itemBotCommon = data.itemBotCommon;
  ScrapPlacer& scrap = world.createEntity("scrap").add<ScrapPlacer>();
  scrap.points = spawner;
  // Setting the fields after add is early enough, since ScrapPlacer does not read them before
  // onFirstFrame.
  scrap.count = data.scrapObjects;
}

}  // namespace kestrune::content
