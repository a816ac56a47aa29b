// A seeded battle drawn in a real window under Xvfb with the software rasteriser: the pictures at
// fixed frames must show the battle's ground (the background until the arena has one), the robots
// in their team colours, and the HUD's text. Screenshots stay in the build's artefacts directory.
#include <gtest/gtest.h>

#include <optional>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/Looks.h"
#include "content/WindowRun.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiMask.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/render/GlTestSupport.h"

namespace kestrune {
namespace {

using engine::Color;
using engine::rendertest::countPixels;
using engine::rendertest::Region;

bool blueish(const Color& c) { return c.b > 0.45f && c.b > c.r + 0.25f && c.b > c.g + 0.1f; }
bool redish(const Color& c) { return c.r > 0.4f && c.r > c.g + 0.25f && c.r > c.b + 0.25f; }
bool bright(const Color& c) { return c.r + c.g + c.b > 2.0f; }
// Fire: strong red, some green, little blue (the enemies' red has almost no green).
bool fiery(const Color& c) { return c.r > 0.7f && c.g > 0.3f && c.b < 0.45f && c.r > c.g + 0.1f; }
// The zone wall's cyan laid over grass: bluer than the grass and the ground's stone ever are.
// The minimap's safe-zone ring.
bool ringCyan(const Color& c) { return c.b > 0.85f && c.g > 0.65f && c.r < 0.5f; }
bool wallTinted(const Color& c) { return c.b > 0.42f && c.b > c.r + 0.12f && c.g > 0.45f; }

class BattleRenderTest : public engine::rendertest::GlTest {
 protected:
  void SetUp() override {
    requireDisplay();
    if (IsSkipped()) return;
    content::WindowRunOptions options;
    options.seed = 7;
    options.fixedFrameSeconds = 0.02f;
    options.pressStart = true;
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler noLeakCheck;  // the GL driver's own allocations
#endif
    battle_.emplace(options);
    ASSERT_TRUE(battle_->windowed()) << battle_->fallbackReason();
  }

  // Steps to frame n and returns its picture, also written as an artefact.
  engine::Image shotAt(int n, const std::string& name) {
    auto& render = battle_->renderSystem();
    while (frames_ < n - 1) step();
    render.requestScreenshot(engine::rendertest::artifact(name));
    step();
    EXPECT_TRUE(render.lastScreenshot()) << render.lastScreenshot().error();
    std::optional<engine::Image> image = render.device().readPixels();
    return image ? *image : engine::Image();
  }
  void step() {
    battle_->frame(0.02f);
    ++frames_;
  }

  glm::ivec2 pixelOf(glm::vec3 world) {
    auto& render = battle_->renderSystem();
    const glm::vec3 v = render.mainCamera()->view().worldToViewport(world, render.device().aspect());
    const glm::ivec2 size = render.device().drawableSize();
    return {static_cast<int>(v.x * size.x), static_cast<int>((1 - v.y) * size.y)};
  }

  std::optional<content::BattleWindow> battle_;
  int frames_ = 0;
};

TEST_F(BattleRenderTest, SeededBattleShowsGroundTeamColoursAndHudText) {
  engine::World& world = battle_->world();
  const engine::Image first = shotAt(3, "battle-frame-3.png");
  const engine::Image later = shotAt(60, "battle-frame-60.png");
  ASSERT_EQ(later.width, 1280);
  ASSERT_EQ(later.height, 720);

  // Most of the picture is the battle's ground colour.
  for (const engine::Image* image : {&first, &later}) {
    // The arena's grass where it has a ground, lit from above; the battle's background elsewhere.
    const int ground = countPixels(*image, {0, 0, image->width, image->height}, [](const Color& c) {
      const bool grass = c.g > 0.25f && c.g > c.r + 0.08f && c.g > c.b + 0.12f;
      return grass || engine::rendertest::near(c, content::kBattleBackground, 0.06f);
    });
    EXPECT_GT(ground, image->width * image->height / 2);
  }

  // Every robot on screen shows its team's colour where it stands.
  int onScreen = 0;
  int enemiesSeen = 0;
  bool playerChecked = false;
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    const auto* rc = robot->get<robotController>();
    if (!rc || rc->botstate == robotState::non) continue;
    const glm::ivec2 p = pixelOf(robot->transform().position() + glm::vec3(0, 0.8f, 0));
    // The world between the HUD's panels: board and minimap along the top, bars along the bottom.
    if (p.x < 40 || p.y < 200 || p.x > 1040 || p.y > 600) continue;
    ++onScreen;
    if (rc->botstate == robotState::player) playerChecked = true;
    const Region around{p.x - 25, p.y - 25, p.x + 25, p.y + 25};
    const bool mine = rc->botstate == robotState::player;
    const int team = countPixels(later, around, mine ? blueish : redish);
    EXPECT_GT(team, 40) << robot->name() << (mine ? " (player)" : " (enemy)") << " at " << p.x << "," << p.y;
    if (!mine) {
      ++enemiesSeen;
      EXPECT_LT(countPixels(later, around, blueish), team / 4) << "an enemy is not painted blue";
    }
  }
  EXPECT_TRUE(playerChecked) << "the camera follows the player's robot";
  RecordProperty("enemiesOnScreen", enemiesSeen);

  // The HUD's kill count and its caption are drawn in their rectangle (top right).
  engine::Entity* kills = world.findByName("kills");
  ASSERT_NE(kills, nullptr);
  const engine::ui::Rect r = kills->get<engine::ui::RectLayout>()->worldRect();
  const engine::ui::Rect caption = world.findByName("killsCaption")->get<engine::ui::RectLayout>()->worldRect();
  // Reference 1280 x 720 at 1280 x 720: one canvas unit per pixel, y up from the bottom.
  auto toPixels = [](const engine::ui::Rect& rect) {
    return Region{int(rect.min.x), int(720 - rect.max.y), int(rect.max.x), int(720 - rect.min.y)};
  };
  EXPECT_GT(countPixels(later, toPixels(r), bright), 30) << "kill count text";
  EXPECT_GT(countPixels(later, toPixels(caption), [](const Color& c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.5f; }),
            30)
      << "gold caption";
  // The start countdown runs (the start was pressed at frame 1) and is drawn large in the middle.
  engine::Entity* dropIn = world.findByName("drop-in panel");
  ASSERT_NE(dropIn, nullptr);
  engine::Entity* countdown = dropIn->findChild("timer");
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(countdown->get<engine::ui::Text>()->text, "Battle starting in : 3");
  ASSERT_NE(countdown->get<engine::ui::RectLayout>(), nullptr) << "laid out, so it is drawn";
  EXPECT_GT(countPixels(later, toPixels(countdown->get<engine::ui::RectLayout>()->worldRect()), bright), 2000)
      << "countdown text";
  // The top-three board is redrawn a second into the battle: its first row is written and drawn.
  engine::Entity* topRow = world.findByName("row0");
  ASSERT_NE(topRow, nullptr);
  ASSERT_NE(topRow->get<engine::ui::Text>(), nullptr);
  EXPECT_FALSE(topRow->get<engine::ui::Text>()->text.empty());
  EXPECT_GT(countPixels(later, toPixels(topRow->get<engine::ui::RectLayout>()->worldRect()),
                        [](const Color& c) { return c.r > 0.7f && c.g > 0.55f; }),
            30)
      << "board row";
}

// The minimap's picture stays inside its frame: the zone ring, far wider than the frame at the
// start, shows inside it and nowhere around it; without the mask it would spill over.
TEST_F(BattleRenderTest, TheMinimapIsCutToItsFrame) {
  engine::World& world = battle_->world();
  engine::Entity* frame = world.findByName("minimap");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->get<engine::UiMask>(), nullptr);
  const engine::ui::Rect r = frame->get<engine::ui::RectLayout>()->worldRect();
  // The minimap canvas has five times the HUD's reference resolution: five units a pixel here.
  const Region inside{int(r.min.x / 5) + 1, int(720 - r.max.y / 5) + 1, int(r.max.x / 5) - 1, int(720 - r.min.y / 5) - 1};
  const Region right{inside.x1 + 2, inside.y0 - 10, 1280, inside.y1 + 10};
  const Region above{inside.x0 - 10, inside.y0 - 9, 1280, inside.y0 - 2};
  auto spilled = [&](const engine::Image& image) { return countPixels(image, right, ringCyan) + countPixels(image, above, ringCyan); };

  const engine::Image masked = shotAt(20, "battle-minimap.png");
  EXPECT_GT(countPixels(masked, inside, ringCyan), 100) << "the ring is drawn in the frame";
  EXPECT_EQ(spilled(masked), 0);
  frame->get<engine::UiMask>()->setEnabled(false);
  const engine::Image unmasked = shotAt(21, "battle-minimap-unmasked.png");
  EXPECT_GT(spilled(unmasked), 20) << "this battle's ring is wide enough to show the mask at work";
}

// Two things a player must see at a glance: a robot blowing up, and the wall of the shrinking
// zone. The robot is destroyed by the game's own damage path; the zone is shrunk until its edge
// runs just past the player's robot.
TEST_F(BattleRenderTest, ExplosionsAndTheZoneWallAreOnScreen) {
  engine::World& world = battle_->world();
  shotAt(40, "battle-frame-40.png");
  engine::Entity* player = nullptr;
  engine::Entity* victim = nullptr;
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    const auto* rc = robot->get<robotController>();
    if (rc && rc->botstate == robotState::player) player = robot;
  }
  ASSERT_NE(player, nullptr);
  // The enemy on screen nearest to the middle of the picture, clear of the HUD's panels.
  float best = 1e9f;
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    const auto* rc = robot->get<robotController>();
    if (!rc || rc->botstate != robotState::ai) continue;
    const glm::ivec2 p = pixelOf(robot->transform().position());
    if (p.x < 200 || p.y < 220 || p.x > 1000 || p.y > 560) continue;
    const float d = glm::length(glm::vec2(p - glm::ivec2(640, 380)));
    if (d < best) best = d, victim = robot;
  }
  ASSERT_NE(victim, nullptr) << "no enemy on screen to blow up";
  const glm::vec3 blast = victim->transform().position() + glm::vec3(0, healthScript::kExplosionHeight, 0);
  const glm::ivec2 at = pixelOf(blast);
  const Region around{at.x - 60, at.y - 60, at.x + 60, at.y + 60};
  const engine::Image before = shotAt(frames_ + 1, "battle-before-explosion.png");
  const engine::Ref<engine::Entity> victimRef = *victim;
  healthScript* hs = victim->get<healthScript>();
  hs->takeBulletDamage(1e6f);  // the shield takes the first bullet whole
  hs->takeBulletDamage(1e6f);
  const engine::Image blasting = shotAt(frames_ + 4, "battle-explosion.png");
  EXPECT_FALSE(victimRef) << "the robot was destroyed";
  const int fireBefore = countPixels(before, around, fiery);
  const int fire = countPixels(blasting, around, fiery);
  EXPECT_GT(fire, 800) << "fireball at " << at.x << "," << at.y << " (" << fireBefore << " before)";
  EXPECT_LT(fireBefore, fire / 8);
  // Gone again once the effect has run: no fire left where it was.
  const engine::Image after = shotAt(frames_ + 60, "battle-after-explosion.png");
  EXPECT_LT(countPixels(after, around, fiery), fire / 10) << "the explosion fades away";

  // The zone's edge 12 units beyond the player, on the far side from the zone's centre.
  engine::Entity* safe = world.findWithTag("safezone");
  ASSERT_NE(safe, nullptr);
  glm::vec3 out = player->transform().position() - safe->transform().position();
  out.y = 0;
  ASSERT_GT(glm::length(out), 0.5f);
  out = glm::normalize(out);
  const glm::vec3 edge = player->transform().position() + out * 12.0f + glm::vec3(0, 3, 0);
  const glm::ivec2 wallAt = pixelOf(edge);
  const Region wallRegion{wallAt.x - 20, wallAt.y - 20, wallAt.x + 20, wallAt.y + 20};
  const engine::Image open = shotAt(frames_ + 1, "battle-before-wall.png");
  const float radius = glm::length(glm::vec2(edge.x - safe->transform().position().x, edge.z - safe->transform().position().z));
  safe->transform().setLocalScale(glm::vec3(radius));
  const engine::Image walled = shotAt(frames_ + 2, "battle-zone-wall.png");
  const int wallBefore = countPixels(open, wallRegion, wallTinted);
  const int wall = countPixels(walled, wallRegion, wallTinted);
  EXPECT_GT(wall, 1000) << "zone wall at " << wallAt.x << "," << wallAt.y << " (" << wallBefore << " before)";
  EXPECT_LT(wallBefore, wall / 8);
}

}  // namespace
}  // namespace kestrune
