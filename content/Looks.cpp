#include "content/Looks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/HudContent.h"
#include "content/Theme.h"
#include "engine/core/Entity.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "frontend/GameSettings.h"
#include "battle/circleRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "presentation/AudioHandler.h"
#include "presentation/EffectBloom.h"
#include "presentation/ZoneWallLook.h"
#include "presentation/BEBillboard3D.h"
#include "presentation/flowplayer.h"
#include "presentation/groupcolor.h"
#include "presentation/moveSound.h"

namespace kestrune::content {

namespace {

using engine::Color;
using engine::Entity;
using engine::Material;
using engine::MaterialPtr;
using engine::MeshRenderer;
using engine::PrimitiveMesh;

constexpr float kCameraFieldOfView = 40.0f;  // degrees, where the opening zoom ends
constexpr const char* kShadowLayer = "undergame";

Color worldColour(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }

// Robot parts carry a rim of light, so a robot stands out from any ground.
MaterialPtr robotMaterial(Color colour) {
  MaterialPtr material = Material::create(colour);
  material->rim = true;
  return material;
}

const MaterialPtr& metal() {
  static const MaterialPtr material = robotMaterial(worldColour(theme().colour("robotMetal")));
  return material;
}
// The second tone of every robot: the armour the team colour is set off against.
const MaterialPtr& armour() {
  static const MaterialPtr material = robotMaterial(worldColour(theme().colour("robotArmour")));
  return material;
}
// A soft round shadow: a disc whose darkness falls off toward its edge.
const MaterialPtr& shadow() {
  static const MaterialPtr material =
      Material::create(worldColour(theme().colour("robotShadow")), false, softDisc());
  return material;
}

// A coloured band on the turret that tells the rarity at a glance.
Color rarityColour(robotType type) {
  switch (type) {
    case robotType::common: return {0.85f, 0.85f, 0.85f};
    case robotType::rare: return {0.3f, 0.95f, 0.45f};
    case robotType::epic: return {0.75f, 0.35f, 1.0f};
    case robotType::legendary: return {1.0f, 0.78f, 0.1f};
  }
  return Color::white();
}

MeshRenderer& part(Entity& parent, const char* name, PrimitiveMesh mesh, const MaterialPtr& material,
                   glm::vec3 at, glm::vec3 scale) {
  Entity& e = parent.createChild(name);
  e.transform().setLocalPosition(at);
  e.transform().setLocalScale(scale);
  return e.add<MeshRenderer>(mesh, material);
}

// The team-coloured hull and the dark parts it stands on, by locomotion kind. Returns the hull's
// renderers, which carry the team colour.
std::vector<MeshRenderer*> addHull(Entity& root, MoveType movetype) {
  std::vector<MeshRenderer*> team;
  Entity& hull = root.createChild("hull");
  // Armour for the body, the team colour on its trim and turret; each kind of locomotion has an
  // outline of its own at battle zoom: legs splayed out, long tracks, or a walker's two feet. A
  // neck seats the turret (it turns at a fixed height) on the body.
  switch (movetype) {
    case MoveType::spider:
      part(hull, "body", PrimitiveMesh::sphere, armour(), {0, 0.8f, 0}, {1.7f, 0.7f, 1.7f});
      team.push_back(&part(hull, "trim", PrimitiveMesh::cylinder, idleRobotMaterial(), {0, 0.8f, 0}, {1.75f, 0.08f, 1.75f}));
      part(hull, "neck", PrimitiveMesh::cylinder, metal(), {0, 1.18f, 0}, {1.0f, 0.14f, 1.0f});
      for (int i = 0; i < 4; ++i) {
        Entity& leg = hull.createChild("leg" + std::to_string(i));
        leg.transform().setLocalEulerAngles({0, 45.0f + 90.0f * i, 0});
        part(leg, "upper", PrimitiveMesh::cube, metal(), {0, 0.75f, 1.05f}, {0.22f, 0.22f, 1.1f});
        part(leg, "lower", PrimitiveMesh::cube, armour(), {0, 0.38f, 1.55f}, {0.24f, 0.75f, 0.24f});
      }
      break;
    case MoveType::trak:
      part(hull, "body", PrimitiveMesh::cube, armour(), {0, 0.75f, 0}, {1.4f, 0.7f, 1.8f});
      team.push_back(&part(hull, "trim", PrimitiveMesh::cube, idleRobotMaterial(), {0, 1.08f, 0}, {1.1f, 0.08f, 1.5f}));
      part(hull, "neck", PrimitiveMesh::cylinder, metal(), {0, 1.2f, 0}, {1.0f, 0.12f, 1.0f});
      part(hull, "trackLeft", PrimitiveMesh::cube, metal(), {-0.85f, 0.35f, 0}, {0.4f, 0.7f, 2.1f});
      part(hull, "trackRight", PrimitiveMesh::cube, metal(), {0.85f, 0.35f, 0}, {0.4f, 0.7f, 2.1f});
      // Light treads along the tracks' tops: a tank's outline from above.
      part(hull, "treadLeft", PrimitiveMesh::cube, armour(), {-0.85f, 0.71f, 0}, {0.42f, 0.04f, 2.0f});
      part(hull, "treadRight", PrimitiveMesh::cube, armour(), {0.85f, 0.71f, 0}, {0.42f, 0.04f, 2.0f});
      break;
    case MoveType::robot:
    default:
      part(hull, "body", PrimitiveMesh::capsule, armour(), {0, 0.95f, 0}, {1.3f, 0.45f, 1.1f});
      team.push_back(&part(hull, "trim", PrimitiveMesh::cylinder, idleRobotMaterial(), {0, 0.95f, 0}, {1.36f, 0.07f, 1.16f}));
      part(hull, "legLeft", PrimitiveMesh::cube, metal(), {-0.45f, 0.35f, 0}, {0.3f, 0.7f, 0.45f});
      part(hull, "legRight", PrimitiveMesh::cube, metal(), {0.45f, 0.35f, 0}, {0.3f, 0.7f, 0.45f});
      part(hull, "footLeft", PrimitiveMesh::cube, armour(), {-0.45f, 0.06f, 0.12f}, {0.42f, 0.12f, 0.75f});
      part(hull, "footRight", PrimitiveMesh::cube, armour(), {0.45f, 0.06f, 0.12f}, {0.42f, 0.12f, 0.75f});
      break;
  }
  // A soft shadow on the ground, below everything else that is drawn there.
  MeshRenderer& under = part(hull, "shadow", PrimitiveMesh::quad, shadow(), {0, 0.03f, 0}, {3.0f, 3.0f, 1});
  under.entity().transform().setLocalEulerAngles({90, 0, 0});  // the quad faces -z; lay it face up
  under.sortingLayerName = kShadowLayer;
  return team;
}

void addTurret(Entity& turret, robotType robottype, std::vector<MeshRenderer*>& team) {
  team.push_back(&part(turret, "turretLook", PrimitiveMesh::cylinder, idleRobotMaterial(), {0, 0, 0}, {0.95f, 0.2f, 0.95f}));
  part(turret, "band", PrimitiveMesh::cylinder, Material::create(rarityColour(robottype)), {0, 0.22f, 0},
       {0.6f, 0.05f, 0.6f});
  for (Entity* gun : turret.children()) {
    if (gun->name().rfind("gun", 0) != 0 && gun->name().rfind("extragun", 0) != 0) continue;
    part(*gun, "barrel", PrimitiveMesh::cube, metal(), {0, 0, 0.6f}, {0.16f, 0.16f, 1.2f});
  }
}

// The parts a level-up shows (hidden until then), in the robot's team colour or dark metal.
void addUpgradeParts(Entity& root, std::vector<MeshRenderer*>& team) {
  struct Look {
    const char* name;
    PrimitiveMesh mesh;
    bool teamColoured;
    glm::vec3 at;
    glm::vec3 scale;
  };
  static const Look looks[] = {
      {"shoulder plates", PrimitiveMesh::cube, true, {0, 1.25f, 0}, {1.7f, 0.15f, 0.6f}},
      {"antenna", PrimitiveMesh::cylinder, false, {-0.4f, 2.1f, -0.3f}, {0.06f, 0.4f, 0.06f}},
      {"side armour", PrimitiveMesh::cube, true, {0, 0.8f, 0}, {1.6f, 0.35f, 0.9f}},
      {"exhaust stacks", PrimitiveMesh::cylinder, false, {0, 1.4f, -0.6f}, {0.5f, 0.25f, 0.2f}},
      {"rocket pods", PrimitiveMesh::cube, false, {0, 1.75f, -0.2f}, {1.4f, 0.25f, 0.45f}},
      {"crest", PrimitiveMesh::sphere, true, {0, 2.0f, 0}, {0.35f, 0.35f, 0.35f}},
  };
  for (const Look& look : looks) {
    Entity* shown = root.findChild(look.name);
    if (!shown) continue;
    MeshRenderer& r = part(*shown, "look", look.mesh, look.teamColoured ? idleRobotMaterial() : metal(), look.at, look.scale);
    if (look.teamColoured) team.push_back(&r);
  }
}

engine::ui::RectLayout& layout(Entity& e, glm::vec2 size, glm::vec2 at) {
  engine::ui::RectLayout& rect = e.get<engine::ui::RectLayout>() ? *e.get<engine::ui::RectLayout>()
                                                                 : e.add<engine::ui::RectLayout>();
  rect.sizeDelta = size;
  rect.setAnchoredPosition(at);
  return rect;
}

// Name, health bar and level over the robot, on its world-space canvas (canvas units of 1/100
// world unit), turned to the camera every frame.
void layOutTag(Entity& tag) {
  tag.add<BEBillboard3D>();
  if (Entity* name = tag.findChild("name")) {
    layout(*name, {520, 90}, {0, 72});
    if (auto* text = name->get<engine::ui::Text>()) {
      text->fontSize = theme().fontSize("robotName");
      text->bold = true;
      text->wrap = false;
    }
  }
  if (Entity* bar = tag.findChild("healthbar")) {
    layout(*bar, {320, 36}, {0, 0});
    if (auto* image = bar->get<engine::ui::Image>()) image->color = theme().colour("tagHealth");
  }
  if (Entity* bar = tag.findChild("levelbar")) {
    layout(*bar, {320, 14}, {0, -32});
    if (auto* image = bar->get<engine::ui::Image>()) image->color = theme().colour("level");
  }
  if (Entity* level = tag.findChild("level")) {
    layout(*level, {70, 60}, {-200, -8});
    if (auto* text = level->get<engine::ui::Text>()) {
      text->fontSize = theme().fontSize("robotLevel");
      text->bold = true;
      text->color = theme().colour("level");
    }
  }
}

}  // namespace

AudioHandler& addSoundHook(engine::World& world) {
  Entity& audio = world.createEntity("audio");
  audio.add<engine::AudioSource>();
  return audio.add<AudioHandler>();
}

namespace {

void addCamera(engine::World& world) {
  Entity* holder = findBuilt(world, "MainCamera", true);
  if (!holder) return;
  engine::Camera& camera = holder->get<engine::Camera>() ? *holder->get<engine::Camera>() : holder->add<engine::Camera>();
  camera.fieldOfView = kCameraFieldOfView;
  camera.backgroundColor = kBattleBackground;
  if (flowplayer* follower = holder->get<flowplayer>()) follower->doZoom = true;
}

void addSounds(engine::World& world) {
  AudioHandler& handler = addSoundHook(world);
  handler.audios = {engine::clipsynth::pickUp(), engine::clipsynth::capture(), engine::clipsynth::explosion()};

  Entity& movement = world.createEntity("move sound");
  engine::AudioSource& source = movement.add<engine::AudioSource>();
  source.loop = true;
  moveSound& sound = movement.add<moveSound>();
  sound.robot = engine::clipsynth::moveRobot();
  sound.spider = engine::clipsynth::moveSpider();
  sound.traks = engine::clipsynth::moveTrak();
  sound.source = source;
}

// An open tube of radius 1 and height 1 standing on y = 0, faced both ways: the player sees the
// wall from inside the zone and from outside it.
engine::MeshPtr wallTube() {
  static const engine::MeshPtr mesh = [] {
    constexpr int segments = 96;
    std::vector<engine::MeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (int side = 0; side < 2; ++side) {
      const float facing = side == 0 ? 1.0f : -1.0f;  // outward, then inward normals
      const auto base = static_cast<uint32_t>(vertices.size());
      for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / float(segments);
        const glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        for (float y : {0.0f, 1.0f}) vertices.push_back({glm::vec3(out.x, y, out.z), out * facing, {float(i) / segments, y}});
      }
      for (uint32_t i = 0; i < segments; ++i) {
        const uint32_t a = base + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        if (side == 0) {
          indices.insert(indices.end(), {a, c, b, b, c, d});
        } else {
          indices.insert(indices.end(), {a, b, c, b, d, c});
        }
      }
    }
    return std::make_shared<engine::Mesh>(std::move(vertices), std::move(indices));
  }();
  return mesh;
}

// The safe zone's edge as a translucent wall the player can see coming, over the ring on the
// ground. The zone object is scaled as it shrinks; the wall keeps its height in world units.
void addZoneWall(engine::World& world) {
  Entity* safe = findBuilt(world, "safezone", true);
  if (!safe) return;
  Entity* ring = safe->findChild("ring");
  // The ring's radius is the zone's radius at scale 1; the zone's scale does the rest.
  const circleRenderer* outline = ring ? ring->get<circleRenderer>() : nullptr;
  const float radius = outline ? outline->xradius : 1.0f;
  Entity& wall = safe->createChild("wall look");
  wall.transform().setLocalScale({radius, 1.0f, radius});
  MeshRenderer& look = wall.add<MeshRenderer>(wallTube(), Material::create(kZoneWallColour, false));
  look.sortingLayerName = "effects";
  wall.add<ZoneWallLook>();
  if (ring) {
    if (auto* line = ring->get<engine::LineRenderer>()) line->color = Color(kZoneWallColour.r, kZoneWallColour.g, kZoneWallColour.b, 1.0f);
  }
}

// An open flat ring on y = 0 from radius 1 out to `outer`, facing up: the ground outside the
// safe zone, tinted as danger. Scaled with the zone like the wall.
engine::MeshPtr outsideRing() {
  static const engine::MeshPtr mesh = [] {
    constexpr int segments = 96;
    constexpr float outer = 400.0f;  // far past any arena, at every scale the zone takes
    std::vector<engine::MeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (int i = 0; i <= segments; ++i) {
      const float a = 2.0f * 3.14159265f * float(i) / float(segments);
      const glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
      vertices.push_back({out, {0, 1, 0}, {0, 0}});
      vertices.push_back({out * outer, {0, 1, 0}, {1, 0}});
    }
    for (uint32_t i = 0; i < segments; ++i) {
      const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
      indices.insert(indices.end(), {a, b, c, b, d, c});
    }
    return std::make_shared<engine::Mesh>(std::move(vertices), std::move(indices));
  }();
  return mesh;
}

void addOutsideTint(engine::World& world) {
  Entity* safe = findBuilt(world, "safezone", true);
  Entity* wall = safe ? safe->findChild("wall look") : nullptr;
  if (!wall) return;
  Entity& tint = safe->createChild("outside look");
  tint.transform().setLocalPosition({0.0f, 0.05f, 0.0f});
  tint.transform().setLocalScale(wall->transform().localScale());
  MeshRenderer& look = tint.add<MeshRenderer>(outsideRing(), Material::create(worldColour(theme().colour("outsideZone")), false));
  look.sortingLayerName = kShadowLayer;
  look.sortingOrder = -1;  // under the robots' shadows
}

}  // namespace

void applyTeamColours(bool colourBlind) {
  playerTeamMaterial()->color = worldColour(theme().team(Team::player, colourBlind));
  enemyTeamMaterial()->color = worldColour(theme().team(Team::enemy, colourBlind));
  idleRobotMaterial()->color = worldColour(theme().team(Team::idle, colourBlind));
}

namespace {

void addDrawLayers(engine::World& world) {
  if (auto* render = world.system<engine::RenderSystem>()) {
    // Shadows and ground marks first, then the ordinary world.
    render->sortingLayers().add(kShadowLayer);
    render->sortingLayers().add("effects");
  }
}

bool underGround(const Entity& e) {
  for (const Entity* at = &e; at; at = at->parent()) {
    if (at->compareTag("ground")) return true;
  }
  return false;
}

// The triangles of a ground collider as a drawable mesh. Every normal points up: the ground is
// nearly flat, and normals from its long thin triangles shade it in visible stripes.
engine::MeshPtr meshOf(const engine::MeshCollider& collider) {
  std::vector<engine::MeshVertex> vertices(collider.vertices().size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].position = collider.vertices()[i];
    vertices[i].normal = glm::vec3(0, 1, 0);
    vertices[i].uv = {collider.vertices()[i].x / 10.0f, collider.vertices()[i].z / 10.0f};
  }
  const std::vector<uint32_t>& indices = collider.indices();
  return std::make_shared<engine::Mesh>(std::move(vertices), indices);
}

// The arena's ground and its blocks and walls are physics shapes; what has no look of its own
// gets one from its collider: grass on the ground mesh, stone on the boxes.
void dressArena(engine::World& world) {
  static const MaterialPtr grass = Material::create(kGroundColour, true, groundPattern(1));
  static const MaterialPtr stone = Material::create(Color(0.55f, 0.52f, 0.47f));
  std::vector<Entity*> bare;
  for (const auto& entity : world.entities()) {
    // A look on a child counts too: the arena dresses its ground with a plane of its own, and a
    // second surface at the same height would flicker against it.
    if (!entity->destroyPending() && !entity->getInChildren<engine::Renderer>(true) && underGround(*entity)) {
      bare.push_back(entity.get());
    }
  }
  for (Entity* e : bare) {
    if (const auto* ground = e->get<engine::MeshCollider>(); ground && !ground->indices().empty()) {
      e->add<MeshRenderer>(meshOf(*ground), grass);
    } else if (const auto* box = e->get<engine::BoxCollider>()) {
      part(*e, "look", PrimitiveMesh::cube, stone, {0, 0, 0}, box->size());
    }
  }
}

}  // namespace

const engine::TexturePtr& softDisc() {
  static const engine::TexturePtr texture = [] {
    constexpr int kSize = 64;
    engine::Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float d = std::hypot(float(x) + 0.5f - kSize / 2.0f, float(y) + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
        const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        image.setPixel(x, y, Color(1, 1, 1, a * (2.0f - a)));
      }
    }
    return engine::Texture::create(std::move(image));
  }();
  return texture;
}

engine::TexturePtr groundPattern(int cells) {
  // Sampled without filtering: a crisp checker that costs the software rasteriser no more than
  // the plain colour did.
  const int n = std::max(2, cells + cells % 2);
  const glm::vec4 light = theme().colour("groundTile");
  engine::Image image(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float tone = (x + y) % 2 == 1 ? 0.93f : 1.0f;
      image.setPixel(x, y, Color(light.r * tone, light.g * tone, light.b * tone, 1.0f));
    }
  }
  engine::TexturePtr made = engine::Texture::create(std::move(image), engine::TextureFilter::nearest);
  made->repeats = true;
  return made;
}

engine::Entity* findBuilt(engine::World& world, std::string_view name, bool byTag) {
  for (const auto& entity : world.entities()) {
    if (!entity->destroyPending() && (byTag ? entity->tag() == name : entity->name() == name)) return entity.get();
  }
  return nullptr;
}

namespace {
MaterialPtr namedMaterial(Color colour, const char* name) {
  MaterialPtr m = robotMaterial(colour);
  m->name = name;
  return m;
}
}  // namespace

const MaterialPtr& playerTeamMaterial() {
  static const MaterialPtr material = namedMaterial(worldColour(theme().team(Team::player)), "player");
  return material;
}

const MaterialPtr& idleRobotMaterial() {
  static const MaterialPtr material = namedMaterial(worldColour(theme().team(Team::idle)), "idle");
  return material;
}

const MaterialPtr& enemyTeamMaterial() {
  static const MaterialPtr material = namedMaterial(worldColour(theme().team(Team::enemy)), "enemy");
  return material;
}

void addRobotLooks(Entity& root, MoveType movetype, robotType robottype) {
  std::vector<MeshRenderer*> team = addHull(root, movetype);
  if (Entity* turret = root.findChild("turret")) addTurret(*turret, robottype, team);
  addUpgradeParts(root, team);
  if (Entity* tag = root.findChild("tag")) layOutTag(*tag);
  if (groupcolor* colours = root.get<groupcolor>()) {
    colours->mygroup = playerTeamMaterial();
    colours->enemygroup = enemyTeamMaterial();
    for (MeshRenderer* renderer : team) colours->renderers.emplace_back(renderer);
  }
}

namespace {

// One layer of a short effect's look: a mesh that grows from `from` to `to` and fades over
// `seconds`, `lift` world units above the effect's centre; `loop` layers start over every
// `seconds`, `phase` seconds into their cycle.
struct BloomLayer {
  const char* name;
  PrimitiveMesh mesh;
  Color colour;
  float seconds;
  glm::vec3 from, to;
  float lift = 0.0f;
  float alpha = 0.95f;
  bool loop = false;
  float phase = 0.0f;
};

// Layers are listed back to front: they share one centre, so the order within the effects layer
// decides what covers what.
void addBloomLayers(Entity& root, std::initializer_list<BloomLayer> layers) {
  int order = 0;
  for (const BloomLayer& layer : layers) {
    Entity& e = root.createChild(layer.name);
    e.transform().setLocalPosition({0.0f, layer.lift, 0.0f});
    MeshRenderer& look = e.add<MeshRenderer>(layer.mesh, Material::create(layer.colour, false));
    look.sortingLayerName = "effects";
    look.sortingOrder = order++;
    EffectBloom& bloom = e.add<EffectBloom>();
    bloom.seconds = layer.seconds;
    bloom.startScale = layer.from;
    bloom.endScale = layer.to;
    bloom.startAlpha = layer.alpha;
    bloom.loop = layer.loop;
    bloom.phase = layer.phase;
  }
}

}  // namespace

void addExplosionLooks(Entity& root) {
  // A white-hot flash, the fireball, a ring of hot air along the ground and the smoke after.
  addBloomLayers(root, {
      {"smoke", PrimitiveMesh::sphere, {0.2f, 0.19f, 0.18f}, 1.8f, glm::vec3(2.5f), glm::vec3(9.0f), 0.0f, 0.5f},
      {"shock", PrimitiveMesh::cylinder, {1.0f, 0.75f, 0.35f}, 0.5f, {2.0f, 0.04f, 2.0f}, {15.0f, 0.04f, 15.0f}, -1.8f},
      {"fireball", PrimitiveMesh::sphere, {1.0f, 0.5f, 0.08f}, 0.7f, glm::vec3(3.5f), glm::vec3(7.5f)},
      {"flash", PrimitiveMesh::sphere, {1.0f, 0.95f, 0.7f}, 0.25f, glm::vec3(2.0f), glm::vec3(5.0f)},
  });
}

void addBurnLooks(Entity& root) {
  // Flames that lick up over and over while the robot stands outside the zone: a deep red glow
  // and two orange tongues out of step with it and with each other. Spheres, so the effect's
  // turn (it is spawned lying down) does not matter.
  addBloomLayers(root, {
      {"glow", PrimitiveMesh::sphere, {0.85f, 0.12f, 0.05f}, 0.6f, glm::vec3(2.2f), glm::vec3(3.2f), 0.0f, 0.5f, true},
      {"flame", PrimitiveMesh::sphere, {1.0f, 0.45f, 0.05f}, 0.45f, glm::vec3(1.2f), glm::vec3(2.6f), 0.0f, 0.9f, true,
       0.0f},
      {"tongue", PrimitiveMesh::sphere, {1.0f, 0.75f, 0.15f}, 0.45f, glm::vec3(0.8f), glm::vec3(1.8f), 0.0f, 0.9f, true,
       0.22f},
  });
}

void addLandingLooks(Entity& root) {
  // Dust thrown up where a robot lands: a flat ring running out along the ground and a low
  // puff, in the colour of dry earth.
  addBloomLayers(root, {
      {"puff", PrimitiveMesh::sphere, {0.62f, 0.55f, 0.42f}, 0.7f, {1.5f, 0.6f, 1.5f}, {4.5f, 1.6f, 4.5f}, 0.2f, 0.6f},
      {"dustRing", PrimitiveMesh::cylinder, {0.72f, 0.65f, 0.5f}, 0.5f, {1.5f, 0.04f, 1.5f}, {8.0f, 0.04f, 8.0f},
       0.05f, 0.8f},
  });
}

void addMuzzleLooks(Entity& root) {
  // A short bright bloom at the barrel's end each time a gun fires.
  addBloomLayers(root, {
      {"flash", PrimitiveMesh::sphere, worldColour(theme().colour("muzzleFlash")), 0.09f, glm::vec3(0.35f),
       glm::vec3(1.0f), 0.0f, 0.95f},
  });
}

void addHealLooks(Entity& root) {
  // A green glow around the robot with a bright cross in it: healing reads by colour and sign.
  addBloomLayers(root, {
      {"glow", PrimitiveMesh::sphere, {0.3f, 1.0f, 0.4f}, 0.8f, glm::vec3(2.0f), glm::vec3(4.0f), 1.0f, 0.5f},
      {"crossBar", PrimitiveMesh::cube, {0.85f, 1.0f, 0.85f}, 0.8f, {1.2f, 0.35f, 0.35f}, {2.0f, 0.6f, 0.6f}, 2.5f},
      {"crossPost", PrimitiveMesh::cube, {0.85f, 1.0f, 0.85f}, 0.8f, {0.35f, 1.2f, 0.35f}, {0.6f, 2.0f, 0.6f}, 2.5f},
  });
}

void addBattleLooks(engine::World& world) {
  addDrawLayers(world);
  dressArena(world);
  addCamera(world);
  addZoneWall(world);
  addOutsideTint(world);
  applyTeamColours(GameSettings::load(world.prefs()).colourBlind);
  addSounds(world);
  buildBattleHud(world);
}

}  // namespace kestrune::content
