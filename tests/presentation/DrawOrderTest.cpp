// Draw layer tools and team colours.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/util/Log.h"
#include "presentation/SetSortingLayer.h"
#include "presentation/colorLayerToThis.h"
#include "presentation/groupcolor.h"
#include "presentation/setorder.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.02f;
using engine::Material;
using engine::MeshRenderer;
using engine::PrimitiveMesh;

// Makes a new material on each call, so renderers built here share none. Layer and order are the
// starting values that a tool may or may not overwrite.
MeshRenderer& addRenderer(engine::Entity& at, const char* layer, int order) {
  auto& r = at.add<MeshRenderer>(PrimitiveMesh::cube, Material::create(engine::Color::white()));
  r.sortingLayerName = layer;
  r.sortingOrder = order;
  return r;
}

TEST(setorder, RelayersActiveRenderersSparingUndergameAndLogsTheCount) {
  engine::World world;
  engine::Entity& root = world.createEntity("robotParts");
  MeshRenderer& a = addRenderer(root, "Default", 0);
  MeshRenderer& b = addRenderer(root.createChild("b"), "undergame", 4);
  // Two levels down, to show that the search goes beyond direct children.
  engine::Entity& deep = root.createChild("c").createChild("d");
  MeshRenderer& c = addRenderer(deep, "Default", 1);
  engine::Entity& hidden = root.createChild("hidden");
  MeshRenderer& off = addRenderer(hidden, "Default", 9);
  hidden.setActive(false);

  setorder& tool = world.createEntity("tool").add<setorder>();
  tool.orderobj = root;
  tool.sortingLayerName = "units";
  tool.sortingOrder = 7;
  // Capturing starts after the setup, so the line counts below cover the steps alone.
  engine::log::Capture log;
  world.step(kFrame);
  EXPECT_TRUE(log.lines().empty()) << "nothing until the button is set";

  tool.applybutton = true;
  world.step(kFrame);
  // The tool clears the button itself, which is what makes one press run once.
  EXPECT_FALSE(tool.applybutton);
  EXPECT_EQ(a.sortingLayerName, "units");
  EXPECT_EQ(a.sortingOrder, 7);
  EXPECT_EQ(c.sortingLayerName, "units");
  EXPECT_EQ(b.sortingLayerName, "undergame");
  EXPECT_EQ(b.sortingOrder, 4);
  EXPECT_EQ(off.sortingLayerName, "Default") << "inactive renderers are not collected";
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "undergame layer found");
  // The 3 are a, b and c: the spared "undergame" renderer is counted although it was not changed,
  // while the one under the inactive entity is not.
  EXPECT_EQ(log.lines()[1], "3 renderers done for: robotParts");

  world.steps(3, kFrame);
  EXPECT_EQ(log.lines().size(), 2u) << "once per setting";
}

TEST(setorder, NoRenderersWritesOnlyTheCountLine) {
  engine::World world;
  engine::Entity& empty = world.createEntity("empty");
  setorder& tool = world.createEntity("tool").add<setorder>();
  tool.orderobj = empty;
  tool.applybutton = true;
  engine::log::Capture log;
  world.step(kFrame);
  // With no renderer on "undergame" the line about that layer is absent too.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "0 renderers done for: empty");
}

TEST(SetSortingLayer, GivesItsRendererTheLayerBeforeTheFirstFrame) {
  engine::World world;
  engine::Entity& shadow = world.createEntity("shadow");
  auto& renderer = shadow.add<engine::SpriteRenderer>();
  SetSortingLayer& layer = shadow.add<SetSortingLayer>();
  // The fields are filled in after the component is added, so the values have to be applied during
  // the first step and not on adding.
  layer.sortingLayerName = "undergame";
  layer.sortingOrder = -2;
  world.step(kFrame);
  EXPECT_EQ(renderer.sortingLayerName, "undergame");
  EXPECT_EQ(renderer.sortingOrder, -2);
}

TEST(colorLayerToThis, CopiesColourAndLayerButNotOrderWithoutTouchingSharedMaterial) {
  engine::World world;
  // Given to both the copier and the bystander: writing the copied colour into this material would
  // recolour the bystander as well.
  const auto shared = Material::create(engine::Color(0.5f, 0.5f, 0.5f));
  engine::Entity& source = world.createEntity("source");
  auto& from = source.add<MeshRenderer>(PrimitiveMesh::cube, Material::create(engine::Color(1, 0, 0)));
  from.sortingLayerName = "units";
  // Differs from the copier's untouched 0, so a copied order would be noticed.
  from.sortingOrder = 5;
  engine::Entity& copier = world.createEntity("copier");
  auto& to = copier.add<MeshRenderer>(PrimitiveMesh::cube, shared);
  engine::Entity& bystander = world.createEntity("bystander");
  auto& other = bystander.add<MeshRenderer>(PrimitiveMesh::cube, shared);
  copier.add<colorLayerToThis>().Prn = from;
  engine::log::Capture log;
  world.step(kFrame);
  EXPECT_TRUE(log.contains("copier"));
  EXPECT_EQ(to.materialColor(), engine::Color(1, 0, 0));
  EXPECT_EQ(to.sortingLayerName, "units");
  EXPECT_EQ(to.sortingOrder, 0);
  EXPECT_EQ(other.materialColor(), engine::Color(0.5f, 0.5f, 0.5f)) << "the shared material keeps its colour";
  // Changes the source's material in place after the first copy. The copier follows on the next
  // step, so the copying goes on and is not done just once at the start.
  from.material()->color = engine::Color(0, 1, 0);
  world.step(kFrame);
  EXPECT_EQ(to.materialColor(), engine::Color(0, 1, 0));
}

TEST(groupcolor, PlayerExactlyGivesTheTeamMaterialAnythingElseTheEnemies) {
  engine::World world;
  engine::Entity& robot = world.createEntity("robot");
  groupcolor& colours = robot.add<groupcolor>();
  colours.mygroup = Material::create(engine::Color(0, 0, 1));
  colours.enemygroup = Material::create(engine::Color(1, 0, 0));
  auto& body = robot.createChild("body").add<MeshRenderer>(PrimitiveMesh::cube, nullptr);
  auto& turret = robot.createChild("turret").add<MeshRenderer>(PrimitiveMesh::cube, nullptr);
  auto& gun = robot.createChild("gun").add<MeshRenderer>(PrimitiveMesh::cube, Material::create(engine::Color::black()));
  // The gun is left out on purpose, to check that setcolors goes by this list and not by the
  // robot's children.
  colours.renderers = {body, turret};
  struct Case {
    const char* group;
    const engine::MaterialPtr& expected;
  };
  // The match is exact and case-sensitive: "Player" and an empty group both get the enemy
  // material. "player" comes again at the end to show that a robot can change back after being an
  // enemy.
  for (const Case& c : {Case{"player", colours.mygroup}, Case{"enemy", colours.enemygroup},
                        Case{"", colours.enemygroup}, Case{"Player", colours.enemygroup},
                        Case{"player", colours.mygroup}}) {
    colours.setcolors(c.group);
    // Compares the material itself and not its colour, so a lookalike copy would fail.
    EXPECT_EQ(body.sharedMaterial, c.expected) << '"' << c.group << '"';
    EXPECT_EQ(turret.sharedMaterial, c.expected) << '"' << c.group << '"';
    EXPECT_EQ(gun.materialColor(), engine::Color::black()) << "unlisted parts keep their look";
  }
  // A listed part destroyed since (a thrown-off body part) is skipped.
  world.destroy(turret.entity());
  // The step lets the destruction take effect before the list is walked again. The turret
  // reference must not be used from here on, so the body alone is checked.
  world.step(kFrame);
  colours.setcolors("enemy");
  EXPECT_EQ(body.sharedMaterial, colours.enemygroup);
}

}  // namespace
}  // namespace kestrune
