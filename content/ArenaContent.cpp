/*
 * Builds a battle's arena from arena.json: ground, walls, zone, drop-in interface and the
 * templates of layouts, props, effects and drops. The JSON is parsed once; arenaData turns it into
 * plain numbers and catalogue turns layouts, props and those numbers into templates, each on first
 * use and then kept for the whole process. buildArena draws on both, sets the physics layers,
 * fills the object pool and hands layouts, materials and props to the map loader and the map
 * maker. Its order of creation matters, because the navigation bake has to take its turn between
 * the map objects and the drop-in.
 */
#include "content/ArenaContent.h"

#include <nlohmann/json.hpp>

#include "battle/BattleLayers.h"
#include "battle/circleRenderer.h"
#include "battle/jumpingScript.h"
#include "battle/mapmaker.h"
#include "battle/maploader.h"
#include "battle/wallPulse.h"
#include "battle/zoneScript.h"
#include "battle/ObjectPool.h"
#include "content/BattleScene.h"
#include "content/CombatContent.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/Looks.h"
#include "content/RobotTemplates.h"
#include "content/UiBuilders.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "battle/unspawnAfter.h"
#include "ai/mouseAim.h"

namespace kestrune::content {

namespace {

// arena.json parsed once, for the arena's data and its templates alike.
const engine::Result<nlohmann::json>& arenaRoot() {
  // The reader passes the JSON through unchanged, as arenaData and catalogue each take their own
  // part from it. A failure is kept too, so callers must test the result before using its value.
  static const engine::Result<nlohmann::json> root =
      readEmbeddedJson<nlohmann::json>("arena.json", [](const nlohmann::json& j) { return j; });
  return root;
}

constexpr double kPropSettleSeconds = 3;  // a prop dropped from 8 units has landed and stopped by then

struct Obstacle {
  glm::vec3 center;  // world position once the layout stands at its creation point
  glm::vec3 size;    // full box size, world units
  float yaw = 0;     // degrees
};

struct LayoutDescription {
  std::string name;
  std::vector<Obstacle> obstacles;
};

struct PropDescription {
  std::string name;
  glm::vec3 size;
  float mass = 0;  // kilograms
};

// A prop drops from its creation height and, once it has come to rest, stays where it lies: its
// body turns kinematic, so the resting props cost the physics nothing against the ground.
class PropSettle : public engine::Component {
 public:
  explicit PropSettle(double seconds) : seconds_(seconds) {}
  void onFirstFrame() override { startRoutine(settle()); }

 private:
  engine::Routine settle() {
    // A fixed wait counted from the first frame, not a test of the prop's speed: a prop still
    // moving after it is stopped where it is.
    co_await engine::seconds(seconds_);
    // The body is looked up after the wait, so one removed in the meantime is simply skipped.
    if (engine::RigidBody* body = get<engine::RigidBody>()) body->setKinematic(true);
  }
  double seconds_;
};

// Bakes the navigation mesh from the arena's static geometry. It sits before the drop-in and
// the spawners, so its first frame comes before theirs.
class ArenaNavBake : public engine::Component {
 public:
  void onFirstFrame() override {
    // Without a mesh the computer robots stand still, but the battle still plays: say why and go on.
    if (engine::Result<void> baked = world().ensureSystem<engine::NavigationSystem>().bakeStaticScene(); !baked) {
      engine::log::error("navigation bake: " + baked.error());
    }
  }
};

// Missing keys and wrong types throw, so callers need a try block around this and readProps; only
// an obstacle's yaw may be left out, and then it is 0.
std::vector<LayoutDescription> readLayouts(const nlohmann::json& root) {
  std::vector<LayoutDescription> layouts;
  for (const nlohmann::json& j : root.at("layouts")) {
    LayoutDescription layout;
    layout.name = j.at("name").get<std::string>();
    for (const nlohmann::json& o : j.at("obstacles")) {
      layout.obstacles.push_back({readVec3(o.at("center")), readVec3(o.at("size")), o.value("yaw", 0.0f)});
    }
    layouts.push_back(std::move(layout));
  }
  return layouts;
}

std::vector<PropDescription> readProps(const nlohmann::json& root) {
  std::vector<PropDescription> props;
  for (const nlohmann::json& j : root.at("props")) {
    props.push_back({j.at("name").get<std::string>(), readVec3(j.at("size")), j.at("mass").get<float>()});
  }
  return props;
}

// owned keeps the templates alive and view holds plain pointers to them. Each template has its own
// allocation, so the pointers stay valid when the vector grows.
struct Catalogue {
  std::vector<std::unique_ptr<engine::Template>> owned;
  ArenaTemplates view;

  const engine::Template* add(std::string name, engine::Template::Builder builder) {
    owned.push_back(std::make_unique<engine::Template>(std::move(name), std::move(builder)));
    return owned.back().get();
  }
};

void buildLayout(engine::Entity& root, const LayoutDescription& layout) {
  root.setTag("ground");  // bullets stop on anything below it
  for (size_t i = 0; i < layout.obstacles.size(); ++i) {
    const Obstacle& o = layout.obstacles[i];
    engine::Entity& block = root.createChild(layout.name + " block " + std::to_string(i));
    // Local to the layout, which stands at z = maploader::kLayoutZ.
    block.transform().setLocalPosition(o.center - glm::vec3(0.0f, 0.0f, maploader::kLayoutZ));
    block.transform().setLocalRotation(engine::math::euler(0.0f, o.yaw, 0.0f));
    block.add<engine::BoxCollider>().setSize(o.size);
  }
}

// PropSettle looks for the rigid body on its own entity, so both must be added to the same root.
void buildProp(engine::Entity& root, const PropDescription& prop) {
  engine::RigidBody& body = root.add<engine::RigidBody>();
  body.setMass(prop.mass);
  root.add<PropSettle>(kPropSettleSeconds);
  root.add<engine::BoxCollider>().setSize(prop.size);
}

const Catalogue& catalogue() {
  // Never destroyed, like the robot catalogue: the templates outlive every world of the process.
  static const Catalogue* const instance = [] {
    auto* made = new Catalogue;
    const ArenaData& data = arenaData();
    using Pieces = std::pair<std::vector<LayoutDescription>, std::vector<PropDescription>>;
    // The lambda is called on the spot, so that a file that did not parse and a list of the wrong
    // shape end in one Result and are handled in one place.
    auto [layouts, props] = valueOrReport([]() -> engine::Result<Pieces> {
      const engine::Result<nlohmann::json>& root = arenaRoot();
      if (!root) return engine::Result<Pieces>::failure(root.error());
      try {
        return Pieces(readLayouts(root.value()), readProps(root.value()));
      } catch (const nlohmann::json::exception& e) {
        return engine::Result<Pieces>::failure(e.what());
      }
    }(), "arena.json");
    for (LayoutDescription& layout : layouts) {
      // Copied before the layout is moved into the builder. Reading layout.name inside the call
      // itself could come after the move, since the order in which arguments are evaluated is not
      // fixed.
      const std::string name = layout.name;
      made->view.layouts.push_back(
          made->add(name, [layout = std::move(layout)](engine::Entity& root) { buildLayout(root, layout); }));
    }
    for (PropDescription& prop : props) {
      const std::string name = prop.name;
      // The builder owns its description, because it can run long after the local vector is gone.
      made->view.props.push_back(made->add(name, [prop = std::move(prop)](engine::Entity& root) { buildProp(root, prop); }));
    }
    const float landing = data.landingSeconds;
    made->view.landing = made->add("landing effect", [landing](engine::Entity& root) {
      root.add<unspawnAfter>().aftertime = landing;
      addLandingLooks(root);
    });
    const float explosion = data.explosionSeconds;
    for (int i = 0; i < data.explosionVariants; ++i) {
      made->view.explosions.push_back(made->add("explosion " + std::to_string(i), [explosion, i](engine::Entity& root) {
        root.add<unspawnAfter>().aftertime = explosion;
        // The variants differ in scale alone: variant 0 has 1, variant 1 has 1.5 and variant 2 has
        // 2.
        root.transform().setLocalScale(glm::vec3(1.0f + 0.5f * float(i)));
        addExplosionLooks(root);
      }));
    }
    // No unspawnAfter is added here, unlike for the landing and the explosions, so the lifetime is
    // not set by this builder.
    made->view.burn = made->add("burn effect", [](engine::Entity& root) { addBurnLooks(root); });
    const float dropRadius = data.dropRadius;
    made->view.drop = made->add("drop", [dropRadius](engine::Entity& root) {
      root.setTag("item");
      root.setLayer(layers::item);
      engine::SphereCollider& volume = root.add<engine::SphereCollider>();
      volume.setRadius(dropRadius);
      // As a trigger the sphere reports what enters it without pushing it away. Which layers can
      // enter is decided by the layer matrix from arena.json.
      volume.setTrigger(true);
    });
    return made;
  }();
  return *instance;
}

// The entity stands at the centre of the box, so the collider needs no offset. The centre is
// relative to the parent.
void addBox(engine::Entity& parent, const std::string& name, const glm::vec3& center, const glm::vec3& size) {
  engine::Entity& box = parent.createChild(name);
  box.transform().setLocalPosition(center);
  box.add<engine::BoxCollider>().setSize(size);
}

}  // namespace

// Returns the entity with the ground's look, not the arena's root, because the caller needs its
// renderer.
engine::Entity& buildArenaRoot(engine::World& world, const ArenaData& data) {
  engine::Entity& arena = world.createEntity("arena");
  arena.setTag("ground");
  engine::Entity& ground = arena.createChild("ground");
  ground.setTag("ground");
  // The playing field runs from 0 to arenaSize in x and z, and the ground reaches past it by the
  // margin. A size of 100 and a margin of 10 would give -10 to 110: 120 wide, with its middle at
  // 50.
  const float lo = -data.arenaMargin;
  const float hi = data.arenaSize + data.arenaMargin;
  // A flat slab whose top face is the ground plane: robots, bullets and bodies meet a box far more
  // cheaply than a triangle mesh, and the navigation bake walks its top the same way.
  engine::BoxCollider& slab = ground.add<engine::BoxCollider>();
  slab.setSize({hi - lo, kGroundThickness, hi - lo});
  // The middle lies half the thickness down, which puts the top face at y = 0.
  slab.setCenter({(lo + hi) * 0.5f, -kGroundThickness * 0.5f, (lo + hi) * 0.5f});
  // The look of the ground: the 10 x 10 plane primitive stretched over the same square.
  engine::Entity& look = ground.createChild("ground look");
  look.transform().setLocalPosition({(lo + hi) * 0.5f, 0.0f, (lo + hi) * 0.5f});
  // The primitive is 10 wide at scale 1, so a ground 120 wide needs a scale of 12.
  look.transform().setLocalScale({(hi - lo) / 10.0f, 1.0f, (hi - lo) / 10.0f});
  // Left without a material; buildArena passes this renderer and the list of ground materials to
  // the map loader.
  look.add<engine::MeshRenderer>(engine::PrimitiveMesh::plane, nullptr);

  const float s = data.arenaSize;
  const float t = data.wallThickness;
  const float h = data.wallHeight;
  // The inner faces lie exactly on the field's edge, as each wall is centred half its thickness
  // outside. West and east are longer by two thicknesses and so close the corners, and south and
  // north fit between them: with a size of 100 and a thickness of 2 they are 104 and 100 long.
  addBox(arena, "wall west", {-t * 0.5f, h * 0.5f, s * 0.5f}, {t, h, s + 2 * t});
  addBox(arena, "wall east", {s + t * 0.5f, h * 0.5f, s * 0.5f}, {t, h, s + 2 * t});
  addBox(arena, "wall south", {s * 0.5f, h * 0.5f, -t * 0.5f}, {s, h, t});
  addBox(arena, "wall north", {s * 0.5f, h * 0.5f, s + t * 0.5f}, {s, h, t});
  return look;
}

namespace {

// Makes three separate roots: the zone with its scripts, the safe zone with all that shrinks along
// with it, and a fixed centre for the marker. The zone script is given references to the safe zone
// and the marker.
void buildZone(engine::World& world, const ZoneTuning& tuning) {
  engine::Entity& zoneObject = world.createEntity("zone");
  zoneObject.setTag("zone");
  zoneScript& zone = zoneObject.add<zoneScript>();
  zone.shrinkspeed = tuning.shrinkspeed;
  zone.zoneDamage = tuning.zoneDamage;
  zoneObject.add<wallPulse>();

  engine::Entity& safe = world.createEntity("safezone");
  safe.setTag("safezone");
  safe.setLayer(layers::safezone);
  safe.transform().setPosition(tuning.center);
  // The ring and the wall pieces are children that use the collider's radius as a local length, so
  // changing this one scale resizes them together. A local radius of 0.5 at scale 200 would lie
  // 100 world units out.
  safe.transform().setLocalScale(glm::vec3(tuning.initialScale));
  engine::SphereCollider& volume = safe.add<engine::SphereCollider>();
  volume.setRadius(tuning.colliderRadius);
  volume.setTrigger(true);
  // The ring lies on the ground: its outline plane (local x-y) turned flat.
  engine::Entity& ring = safe.createChild("ring");
  ring.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
  circleRenderer& outline = ring.add<circleRenderer>();
  outline.segments = tuning.ringSegments;
  outline.xradius = tuning.colliderRadius;
  outline.yradius = tuning.colliderRadius;
  outline.apply = true;
  ring.add<engine::LineRenderer>().width = 0.6f;  // world units
  for (int i = 0; i < tuning.wallPieces; ++i) {
    engine::Entity& wall = safe.createChild("wall " + std::to_string(i));
    wall.setTag("wallpulse");
    // Spreads the pieces evenly around the circle: four would stand at 0, 90, 180 and 270 degrees.
    // With no pieces the loop does not run, so there is no division by zero.
    wall.transform().setLocalEulerAngles({0.0f, 360.0f * float(i) / float(tuning.wallPieces), 0.0f});
    engine::Entity& pulse = wall.createChild("pulse");
    // The offset is along the turned wall's own forward axis, which sets the pulse on the ring in
    // that wall's direction.
    pulse.transform().setLocalPosition({0.0f, 0.0f, tuning.colliderRadius});
    pulse.setActive(false);  // lit in turn by the wall pulse
  }
  zone.safezone = safe;

  // The marker's parent stays at the arena's centre; the marker moves within +-170 of it.
  engine::Entity& centre = world.createEntity("zone centre");
  centre.transform().setPosition(tuning.center);
  engine::Entity& marker = centre.createChild("nextzone");
  marker.setTag("nextzone");
  // The scale is on the marker and not on its parent, so the marker's local position still counts
  // in world units.
  marker.transform().setLocalScale(glm::vec3(tuning.markerScale));
  zone.nextzone = marker;
}

// Builds the sticks, the game and start interfaces, the hint and the panel with the jumping
// script, then gives the script its references. The script's robot list must be filled before a
// robot is selected, since the selection is an index into it.
void buildDropIn(engine::World& world, const BattleSetup& setup) {
  engine::Entity& canvas = world.createEntity("drop-in canvas");
  canvas.add<engine::ui::Canvas>();
  engine::Entity& joystickObject = canvas.createChild("joystickMove");
  joystickObject.setTag("joystickMove");
  engine::ui::Joystick& joystick = joystickObject.add<engine::ui::Joystick>();
  joystick.kind = engine::ui::JoystickKind::dynamic;
  // The aim stick: turrets look it up (and stay off without it); the player's turret follows it
  // while it is held, and the mouse's right button holds it toward the pointer.
  engine::Entity& aimObject = canvas.createChild("joystickWeapon");
  aimObject.setTag("joystickWeapon");
  engine::ui::Joystick& aimStick = aimObject.add<engine::ui::Joystick>();
  aimObject.add<mouseAim>().joystick = aimStick;
  // Alpha 0 gives the stick an image that is present but not seen.
  aimObject.add<engine::ui::Image>().color = {1.0f, 1.0f, 1.0f, 0.0f};
  engine::Entity& gameui = canvas.createChild("gameui");
  engine::ui::CanvasGroup& gameGroup = gameui.add<engine::ui::CanvasGroup>();
  gameGroup.alpha = 0;  // shown when the countdown ends
  engine::Entity& startui = canvas.createChild("startui");
  engine::Entity& hint = canvas.createChild("tutui");
  addText(hint, "text", "Drag the left stick to move");

  engine::Entity& panel = canvas.createChild("drop-in panel");
  panel.add<engine::ui::CanvasGroup>();
  jumpingScript& drop = panel.add<jumpingScript>();
  drop.enemySpawnNumber = setup.computerRobots;
  drop.firstRobots = robotTemplates();
  for (size_t i = 0; i < drop.firstRobots.size(); ++i) {
    // Matches by template name. A name that is not in the list selects nothing here, and the
    // script keeps the choice it starts with.
    if (drop.firstRobots[i]->name() == setup.playerRobot) drop.onSelectRobot(int(i));
  }
  drop.timerText = addText(panel, "timer", "");
  drop.startui = startui;
  drop.gameui = gameGroup;
  drop.joystick = joystick;
  drop.tutui = hint;
  engine::ui::Button& start = startui.createChild("start").add<engine::ui::Button>();
  // The listener holds a Ref and tests it, because the button and the script are on different
  // entities and the script may go first.
  engine::Ref<jumpingScript> target = drop;
  start.addListener([target] {
    if (target) target->setGameStarted(true);
  });
}

}  // namespace

namespace {

// Reads its keys with at(), so a missing one throws and fails the whole description; no field is
// left at its default unnoticed. The exceptions end here and come out as a failed result.
engine::Result<ArenaData> readArenaRoot(const nlohmann::json& root) {
  try {
    ArenaData data;
    const nlohmann::json& layerData = root.at("layers");
    data.minimapLayer = layerData.at("minimap").get<int>();
    data.massLayer = layerData.at("mass").get<int>();
    const nlohmann::json& meets = layerData.at("meets");
    // Every listed layer meets exactly what its lists name; other layers keep meeting everything.
    std::vector<std::pair<int, std::vector<int>>> rows;
    for (auto it = meets.begin(); it != meets.end(); ++it) {
      // Keys of a JSON object are text, so the layer number has to be converted. std::stoi throws
      // when the key does not start with a number or is too large, and the catch below covers
      // that.
      const int layer = std::stoi(it.key());
      if (layer < 0 || layer >= engine::physics::LayerMatrix::kLayerCount) return engine::fail("no layer " + it.key());
      rows.emplace_back(layer, it.value().get<std::vector<int>>());
    }
    // Clearing is finished for every row before the first pair is set. If a pair counts for both
    // its layers, clearing row by row could wipe the pair 8 and 9 that layer 8 had just set as
    // soon as layer 9 had its turn.
    for (const auto& [layer, others] : rows) {
      for (int other = 0; other < engine::physics::LayerMatrix::kLayerCount; ++other) data.layerMatrix.setCollides(layer, other, false);
    }
    for (const auto& [layer, others] : rows) {
      for (int other : others) {
        // Checked before use, so setCollides only gets layers the matrix has.
        if (other < 0 || other >= engine::physics::LayerMatrix::kLayerCount) {
          return engine::fail("no layer " + std::to_string(other));
        }
        data.layerMatrix.setCollides(layer, other, true);
      }
    }
    const nlohmann::json& arena = root.at("arena");
    data.arenaSize = arena.at("size").get<float>();
    data.arenaMargin = arena.at("margin").get<float>();
    data.wallHeight = arena.at("wallHeight").get<float>();
    data.wallThickness = arena.at("wallThickness").get<float>();
    for (const nlohmann::json& m : root.at("groundMaterials")) {
      data.groundMaterials.push_back({m.at("name").get<std::string>(), readVec3(m.at("colour"))});
    }
    const nlohmann::json& zone = root.at("zone");
    data.zone.center = readVec3(zone.at("center"));
    data.zone.initialScale = zone.at("initialScale").get<float>();
    data.zone.colliderRadius = zone.at("colliderRadius").get<float>();
    data.zone.shrinkspeed = zone.at("shrinkspeed").get<float>();
    data.zone.zoneDamage = zone.at("zoneDamage").get<float>();
    data.zone.markerScale = zone.at("markerScale").get<float>();
    data.zone.ringSegments = zone.at("ringSegments").get<int>();
    data.zone.wallPieces = zone.at("wallPieces").get<int>();
    const nlohmann::json& effects = root.at("effects");
    data.landingSeconds = effects.at("landing").at("seconds").get<float>();
    data.explosionSeconds = effects.at("explosion").at("seconds").get<float>();
    data.explosionVariants = effects.at("explosionVariants").get<int>();
    data.dropRadius = root.at("drop").at("radius").get<float>();
    // Readers of the layouts and props fail here too, so malformed data is caught in one place.
    readLayouts(root);
    // The results are dropped, as ArenaData has no place for them; catalogue reads both lists
    // again from the same JSON.
    readProps(root);
    return data;
  } catch (const std::exception& e) {  // the JSON library's, and std::stoi's for a layer key
    return engine::fail(e.what());
  }
}

}  // namespace

// Reads the given text alone and neither uses nor changes the shared data of arenaData. The try
// block is for the parsing, since readArenaRoot turns its own exceptions into a failure.
engine::Result<ArenaData> readArenaData(std::string_view jsonText) {
  try {
    return readArenaRoot(nlohmann::json::parse(jsonText));
  } catch (const nlohmann::json::exception& e) {
    return engine::fail(e.what());
  }
}

const ArenaData& arenaData() {
  static const ArenaData data = [] {
    const engine::Result<nlohmann::json>& root = arenaRoot();
    // A file that did not parse and one with wrong contents both go through valueOrReport, so
    // callers get a plain ArenaData and have no error to test.
    return valueOrReport(root ? readArenaRoot(root.value()) : engine::fail(root.error()), "arena.json");
  }();
  return data;
}

// Builds a new list of pointers on each call; the templates themselves stay with the catalogue.
std::vector<const engine::Template*> ArenaTemplates::all() const {
  std::vector<const engine::Template*> result = layouts;
  result.insert(result.end(), props.begin(), props.end());
  result.push_back(landing);
  result.insert(result.end(), explosions.begin(), explosions.end());
  result.push_back(burn);
  result.push_back(drop);
  return result;
}

const ArenaTemplates& arenaTemplates() { return catalogue().view; }

// The physics layers are set first, before this function creates a collider. Calling it also
// creates the shared data and the templates if nothing has used them yet.
void buildArena(engine::World& world, const BattleSetup& setup, const ZoneTuning& zone) {
  const ArenaData& data = arenaData();
  const ArenaTemplates& templates = arenaTemplates();
  world.ensureSystem<engine::PhysicsSystem>().setLayers(data.layerMatrix);

  ObjectPool& pool = battlePool(world);
  // Of the arena's templates, only the landing effect and the explosions are added to the pool
  // here.
  pool.templates.push_back(templates.landing);
  pool.templates.insert(pool.templates.end(), templates.explosions.begin(), templates.explosions.end());

  engine::Entity& ground = buildArenaRoot(world, data);
  maploader& loader = world.createEntity("map loader").add<maploader>();
  loader.maps = templates.layouts;
  // The entity returned is the one with the plane, so this finds the visible ground; the slab's
  // entity gets no renderer.
  loader.Ground = ground.get<engine::Renderer>();
  // Squares of about five world units on the ground, whatever its colour.
  const engine::TexturePtr pattern = groundPattern(int((data.arenaSize + 2.0f * data.arenaMargin) / 5.0f));
  // The materials share one pattern texture and differ in colour and name. For a ground 120 wide
  // the pattern is requested with 120 / 5 = 24, and the cast drops any fraction.
  for (const GroundMaterial& material : data.groundMaterials) {
    engine::MaterialPtr made = engine::Material::create(engine::Color{material.colour.r, material.colour.g, material.colour.b, 1.0f},
                                                        true, pattern);
    made->name = material.name;
    loader.groundMats.push_back(std::move(made));
  }
  world.createEntity("map maker").add<mapmaker>().mapstuf = templates.props;

  // The tuning comes from the caller and not from data.zone, so a battle can run with other values
  // than the file's.
  buildZone(world, zone);
  // Created after the map loader and the map maker and before the drop-in, so its first frame
  // falls between theirs. Moving this line changes what the bake finds in place.
  world.createEntity("navigation bake").add<ArenaNavBake>();
  buildDropIn(world, setup);
}

}  // namespace kestrune::content
