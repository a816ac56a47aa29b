// A whole frame through the World and the RenderSystem on the GL device: the kind of picture the
// battle shows (ground, props, robots in team colours, a zone ring, a bullet trail, an explosion,
// a sprite, HUD bars and text), checked where the player would look.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "GlTestSupport.h"

namespace engine {
namespace {

using namespace engine::rendertest;

const Color grass{0.36f, 0.58f, 0.30f, 1.0f};
const Color playerBlue{0.15f, 0.45f, 1.0f, 1.0f};
const Color enemyRed{0.95f, 0.15f, 0.12f, 1.0f};

// The tests compare channels with each other, so a shaded team colour still passes: playerBlue at
// 60 % is (0.09, 0.27, 0.6), with blue far enough ahead of both others.
bool blueish(const Color& c) { return c.b > 0.5f && c.b > c.r + 0.3f && c.b > c.g + 0.15f; }
bool redish(const Color& c) { return c.r > 0.45f && c.r > c.g + 0.3f && c.r > c.b + 0.3f; }

class BattleLookTest : public GlTest {
 protected:
  // A skip inside requireDisplay only returns from that function, so IsSkipped is asked before a
  // device is opened. The world takes over the render system and the system its device; system_
  // merely points at it and is valid as long as world_ lives.
  void SetUp() override {
    requireDisplay();
    if (IsSkipped()) return;
    auto opened = openGlDevice(1280, 720);
    ASSERT_TRUE(opened) << opened.error();
    std::unique_ptr<RenderDevice> device = std::move(opened).value();
    system_ = &static_cast<RenderSystem&>(
        world_.addSystem(std::make_unique<RenderSystem>(world_, std::move(device))));
  }

  // Builds a robot whose root stands on the ground at the given point. Body and turret share the
  // team material, while the dark gun is a child of the turret, so its position and scale are
  // relative to that.
  Entity& robot(const char* name, glm::vec3 at, const MaterialPtr& team) {
    Entity& root = world_.createEntity(name);
    root.transform().setPosition(at);
    Entity& body = root.createChild("body");
    body.transform().setLocalPosition({0, 0.75f, 0});
    body.transform().setLocalScale({1.2f, 0.75f, 1.2f});
    body.add<MeshRenderer>(PrimitiveMesh::capsule, team);
    Entity& turret = root.createChild("turret");
    turret.transform().setLocalPosition({0, 1.6f, 0});
    turret.transform().setLocalScale({0.8f, 0.25f, 0.8f});
    turret.add<MeshRenderer>(PrimitiveMesh::cylinder, team);
    Entity& gun = turret.createChild("gun");
    gun.transform().setLocalPosition({0, 0, 0.8f});
    gun.transform().setLocalScale({0.25f, 1.0f, 1.2f});
    gun.add<MeshRenderer>(PrimitiveMesh::cube, Material::create(Color(0.2f, 0.2f, 0.22f)));
    return root;
  }

  // Viewport y grows upward and image rows grow downward, hence the 1 - y: a viewport point (0.5,
  // 0.25) in a 1280 x 720 picture is pixel (640, 540). A main camera must exist by the time this
  // is called.
  glm::ivec2 pixelOf(glm::vec3 world) {
    const glm::vec3 v = system_->mainCamera()->view().worldToViewport(world, system_->device().aspect());
    const glm::ivec2 size = system_->device().drawableSize();
    return {static_cast<int>(v.x * size.x), static_cast<int>((1 - v.y) * size.y)};
  }

  World world_;
  RenderSystem* system_ = nullptr;
};

TEST_F(BattleLookTest, theBattlePictureShowsGroundTeamsEffectsAndHud) {
  const glm::vec3 centre(100, 0, 100);
  Entity& cam = world_.createEntity("camera");
  cam.setTag("MainCamera");
  auto& camera = cam.add<Camera>();
  camera.fieldOfView = 40;
  camera.backgroundColor = Color(0.05f, 0.06f, 0.08f);
  cam.transform().setRotation(CameraView::isometricRotation());
  // Stepping back 40 units against the viewing direction puts the centre of the scene in the
  // middle of the picture.
  cam.transform().setPosition(centre - (CameraView::isometricRotation() * glm::vec3(0, 0, 1)) * 40.0f);

  Entity& ground = world_.createEntity("ground");
  ground.setTag("ground");
  ground.transform().setPosition(centre);
  ground.transform().setLocalScale({20, 1, 20});
  ground.add<MeshRenderer>(PrimitiveMesh::plane, Material::create(grass));
  const auto prop = Material::create(Color(0.55f, 0.5f, 0.45f));
  for (int i = 0; i < 6; ++i) {
    Entity& rock = world_.createEntity("prop");
    // The rocks run in a diagonal row, from (-12, 9) to (13, -1) around the centre in x and z.
    rock.transform().setPosition(centre + glm::vec3(-12.0f + i * 5, 0.5f, 9.0f - i * 2));
    rock.add<MeshRenderer>(PrimitiveMesh::cube, prop);
  }
  const auto mine = Material::create(playerBlue);
  const auto theirs = Material::create(enemyRed);
  const glm::vec3 playerAt = centre + glm::vec3(-3, 0, -3);
  const glm::vec3 enemyAt = centre + glm::vec3(5, 0, 3);
  robot("player", playerAt, mine);
  robot("enemy", enemyAt, theirs);

  // Zone ring: a closed line on the ground.
  Entity& zone = world_.createEntity("zone");
  zone.transform().setPosition(centre);
  auto& ring = zone.add<LineRenderer>();
  // The points are relative to the zone entity, which already stands at the centre.
  ring.useWorldSpace = false;
  ring.loop = true;
  ring.width = 0.4f;
  ring.color = Color(0.3f, 0.8f, 1.0f, 0.9f);
  for (int i = 0; i < 64; ++i) {
    // The 64 angles stop one step short of the full turn; loop draws the closing piece, so the
    // first point is not repeated. The height of 0.05 keeps the ring just above the ground.
    const float a = i / 64.0f * 6.2831853f;
    ring.points.push_back({std::sin(a) * 14.0f, 0.05f, std::cos(a) * 14.0f});
  }
  // A bullet with a trail, flying from the player toward the enemy over a few frames.
  Entity& bullet = world_.createEntity("bullet");
  auto& trail = bullet.add<TrailRenderer>();
  // The whole flight takes 12 / 60 = 0.2 seconds, so with 0.3 no part of the trail has expired
  // when the picture is taken.
  trail.path.time = 0.3f;
  trail.path.startWidth = 0.25f;
  trail.path.startColor = Color(1.0f, 0.9f, 0.3f, 1);
  trail.path.endColor = Color(1.0f, 0.5f, 0.1f, 0);
  // An explosion and a pick-up sprite.
  Entity& boom = world_.createEntity("explosion");
  boom.transform().setPosition(enemyAt + glm::vec3(0, 2, 0));
  auto& fx = boom.add<ParticleSystem>();
  // One burst and no steady emission. The lifetime of 1 second outlasts the 0.2 seconds simulated,
  // which leaves particles to count at the end.
  fx.settings().burst = 60;
  fx.settings().emitRate = 0;
  fx.settings().speed = 3;
  fx.settings().lifetime = 1.0f;
  fx.settings().startSize = 0.8f;
  fx.settings().startColor = Color(1.0f, 0.7f, 0.2f, 1);
  fx.settings().endColor = Color(0.6f, 0.1f, 0.0f, 0);
  fx.settings().spread = 1.0f;
  Image heart(64, 64);
  heart.fillCircle(22, 24, 14, Color(1, 0.3f, 0.5f));
  heart.fillCircle(42, 24, 14, Color(1, 0.3f, 0.5f));
  heart.fillRect(14, 28, 36, 8, Color(1, 0.3f, 0.5f));
  // Each row starts one pixel further right and is two narrower, which forms the point of the
  // heart: row 30 starts at 8 and is 48 wide, row 40 starts at 18 and is 28 wide.
  for (int y = 30; y < 58; ++y) heart.fillRect(8 + (y - 30), y, 48 - 2 * (y - 30), 1, Color(1, 0.3f, 0.5f));
  Entity& item = world_.createEntity("item");
  item.transform().setPosition(centre + glm::vec3(-8, 1.2f, 2));
  item.transform().setRotation(CameraView::isometricRotation());  // faces the camera
  item.add<SpriteRenderer>(Sprite::create(Texture::create(heart), 32.0f));

  // HUD: a health bar filled to 60 % and the kill count.
  Entity& hud = world_.createEntity("hud");
  hud.add<ui::Canvas>();
  Entity& barBack = hud.createChild("barBack");
  auto& backRect = barBack.add<ui::RectLayout>();
  // Anchor and pivot both sit at the bottom centre, so the offset of 40 is the gap between the bar
  // and the lower edge of the screen. The pixel check further down is derived from these numbers.
  backRect.anchorMin = backRect.anchorMax = {0.5f, 0};
  backRect.pivot = {0.5f, 0};
  backRect.sizeDelta = {400, 30};
  backRect.setAnchoredPosition({0, 40});
  barBack.add<ui::Image>().color = {0, 0, 0, 0.6f};
  Entity& barFill = barBack.createChild("barFill");
  auto& fillRect = barFill.add<ui::RectLayout>();
  // Anchors at opposite corners with no extra size stretch the fill over the whole back, so 60 %
  // of it is 240 of the 400 pixels.
  fillRect.anchorMin = {0, 0};
  fillRect.anchorMax = {1, 1};
  fillRect.sizeDelta = {0, 0};
  auto& fill = barFill.add<ui::Image>();
  fill.color = {0.9f, 0.1f, 0.1f, 1};
  fill.fillMethod = ui::FillMethod::horizontal;
  fill.setFill(0.6f);
  Entity& kills = hud.createChild("kills");
  auto& killsRect = kills.add<ui::RectLayout>();
  // Anchored at the top left, where a negative y moves down: 320 x 60 at (30, -20) covers pixels
  // 30 to 350 across and 20 to 80 down.
  killsRect.anchorMin = killsRect.anchorMax = {0, 1};
  killsRect.pivot = {0, 1};
  killsRect.sizeDelta = {320, 60};
  killsRect.setAnchoredPosition({30, -20});
  auto& killsText = kills.add<ui::Text>();
  killsText.text = "Kills: 3";
  killsText.fontSize = 40;
  killsText.bold = true;
  killsText.align = ui::TextAlign::left;

  // A bar and a name over the enemy, on a world-space canvas turned to the camera.
  Entity& overhead = world_.createEntity("overhead");
  overhead.transform().setPosition(enemyAt + glm::vec3(0, 3.2f, 0));
  overhead.transform().setRotation(CameraView::isometricRotation());
  auto& worldCanvas = overhead.add<ui::Canvas>();
  worldCanvas.worldSpace = true;
  // At this scale the 240 x 36 bar measures 2.4 x 0.36 units in the world.
  worldCanvas.worldScale = 0.01f;
  Entity& overBar = overhead.createChild("bar");
  overBar.add<ui::RectLayout>().sizeDelta = {240, 36};
  auto& overFill = overBar.add<ui::Image>();
  overFill.color = {1.0f, 0.85f, 0.0f, 1};
  overFill.fillMethod = ui::FillMethod::horizontal;
  overFill.setFill(0.5f);
  Entity& overName = overhead.createChild("name");
  auto& overNameRect = overName.add<ui::RectLayout>();
  overNameRect.sizeDelta = {400, 60};
  overNameRect.setAnchoredPosition({0, 60});
  auto& overText = overName.add<ui::Text>();
  overText.text = "Bot 7";
  overText.fontSize = 48;
  overText.bold = true;

  // The bullet must move in small steps for a trail to form. It ends 11/16 of the way along, short
  // of the enemy.
  for (int i = 0; i < 12; ++i) {
    bullet.transform().setPosition(playerAt + glm::vec3(0, 1.6f, 0) +
                                   (enemyAt - playerAt) * (i / 16.0f));
    // The request goes in before the last step, because it is that step's frame which gets saved.
    if (i == 11) system_->requestScreenshot(artifact("battle-look.png"));
    world_.step(1.0f / 60.0f);
  }
  ASSERT_TRUE(system_->lastScreenshot()) << system_->lastScreenshot().error();
  const auto loaded = loadPng(artifact("battle-look.png"));
  ASSERT_TRUE(loaded) << loaded.error();
  const Image& image = *loaded;
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);

  // Comparing red with green in the grass's own proportion accepts lighter and darker grass alike.
  // The other two conditions keep out grey, where the channels are nearly equal.
  const int ground_ = countPixels(image, {0, 0, 1280, 720}, [](const Color& c) {
    return std::abs(c.r - c.g * grass.r / grass.g) < 0.08f && c.g > c.r + 0.1f && c.g > c.b + 0.15f;
  });
  EXPECT_GT(ground_, 1280 * 720 / 2) << "the ground's colour covers most of the picture";

  const glm::ivec2 p = pixelOf(playerAt + glm::vec3(0, 0.9f, 0));
  const glm::ivec2 e = pixelOf(enemyAt + glm::vec3(0, 0.9f, 0));
  // The box is 24 x 24, or 576 pixels, so about a quarter in the team colour is enough. That
  // leaves room for shading and for whatever covers part of the robot.
  EXPECT_GT(countPixels(image, {p.x - 12, p.y - 12, p.x + 12, p.y + 12}, blueish), 150)
      << "the player's team colour at " << p.x << "," << p.y;
  EXPECT_GT(countPixels(image, {e.x - 12, e.y - 12, e.x + 12, e.y + 12}, redish), 150)
      << "the enemy's team colour at " << e.x << "," << e.y;
  // No blue at the enemy shows that the two team materials were not mixed up.
  EXPECT_EQ(countPixels(image, {e.x - 12, e.y - 12, e.x + 12, e.y + 12}, blueish), 0);

  // Health bar: 400 x 30 centred at the bottom, 40 up; 60 % red from the left, the rest dark.
  const int barTop = 720 - 40 - 30, barLeft = 640 - 200;
  // The bar spans x 440 to 840 and the fill ends at 680. The two boxes stop 5 pixels short of that
  // edge and of the bar's border, so blended edge pixels count for neither.
  const int filled = countPixels(image, {barLeft + 5, barTop + 5, barLeft + 235, barTop + 25}, redish);
  const int empty = countPixels(image, {barLeft + 245, barTop + 5, barLeft + 395, barTop + 25}, redish);
  EXPECT_GT(filled, 230 * 20 * 9 / 10);
  EXPECT_EQ(empty, 0);

  // Kill count text: light pixels inside its rectangle.
  auto light = [](const Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; };
  EXPECT_GT(countPixels(image, {30, 20, 350, 80}, light), 300);

  // The overhead bar: yellow left of the bar's middle, none right of it.
  auto yellow = [](const Color& c) { return c.r > 0.8f && c.g > 0.65f && c.b < 0.25f; };
  // The overhead canvas stands at this very point, so it projects to the middle of the bar, where
  // the half fill must end.
  const glm::ivec2 barMiddle = pixelOf(enemyAt + glm::vec3(0, 3.2f, 0));
  const Region overBarRegion{barMiddle.x - 60, barMiddle.y - 20, barMiddle.x + 60, barMiddle.y + 20};
  const Region found = boundsOf(image, yellow);
  EXPECT_GT(countPixels(image, overBarRegion, yellow), 100) << "bar over the enemy at " << barMiddle.x;
  // The bounds cover the whole picture, so yellow anywhere further right would fail too. Two
  // pixels are allowed for rounding.
  EXPECT_LE(found.x1, barMiddle.x + 2) << "filled half only";
  // The two items are the enemy's bar and name; the HUD is not part of this count.
  EXPECT_EQ(system_->device().lastFrameStats().worldUiItems, 2);

  EXPECT_GT(system_->device().lastFrameStats().particles, 30);
  // The zone ring and the bullet's trail.
  EXPECT_EQ(system_->device().lastFrameStats().lines, 2);
}

}  // namespace
}  // namespace engine
