// The RenderSystem on a headless World: what it collects each frame, without a GPU.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiMask.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

class RenderSystemTest : public ::testing::Test {
 protected:
  // The device moves into the RenderSystem and the system into the world, so the raw pointer is
  // taken before the move. Both pointers are borrowed and last only as long as world.
  RenderSystemTest() {
    auto device = std::make_unique<NullRenderDevice>(glm::ivec2(1280, 720));
    nullDevice = device.get();
    system = &static_cast<RenderSystem&>(
        world.addSystem(std::make_unique<RenderSystem>(world, std::move(device))));
  }
  // Runs one 60 Hz step and returns the list collected in it. The reference points at what the
  // system holds, so check it before calling frame() again.
  const DrawList& frame() {
    world.step(1.0f / 60.0f);
    return system->lastDrawList();
  }
  Entity& cameraEntity(const char* tag, float fov) {
    Entity& e = world.createEntity("camera");
    e.setTag(tag);
    e.add<Camera>().fieldOfView = fov;
    return e;
  }

  World world;
  RenderSystem* system = nullptr;
  NullRenderDevice* nullDevice = nullptr;
};

TEST_F(RenderSystemTest, theMainCameraIsTheOneTaggedMainCamera) {
  // A decoy, created first and with different values, so taking simply the first camera would
  // fail.
  cameraEntity("Untagged", 90).transform().setPosition({1, 2, 3});
  Entity& main = cameraEntity("MainCamera", 25);
  main.transform().setPosition({5, 6, 7});
  const DrawList& list = frame();
  EXPECT_EQ(system->mainCamera(), main.get<Camera>());
  EXPECT_EQ(list.camera.fieldOfView, 25);
  EXPECT_EQ(list.camera.position, glm::vec3(5, 6, 7));
  main.get<Camera>()->fieldOfView = 40;  // a zoom shows up in the next frame
  EXPECT_EQ(frame().camera.fieldOfView, 40);
  // The untagged camera is still active at this point, yet it does not step in: without an active
  // tagged camera there is no main camera.
  main.setActive(false);
  frame();
  EXPECT_EQ(system->mainCamera(), nullptr);
}

TEST_F(RenderSystemTest, onlyVisibleActiveRenderersAreDrawnWithTheirLayerAndOrder) {
  // Layers are numbered in the order they are added. "robots" is expected at 2, so "undergame"
  // takes 1 and 0 is already in use.
  system->sortingLayers().add("undergame");
  system->sortingLayers().add("robots");
  auto red = Material::create(Color::red());
  Entity& a = world.createEntity("a");
  auto& mesh = a.add<MeshRenderer>(PrimitiveMesh::cube, red);
  mesh.sortingLayerName = "robots";
  mesh.sortingOrder = 4;
  Entity& hidden = world.createEntity("hidden");
  // Three separate ways to be left out follow: the renderer's visible flag, an inactive entity and
  // a disabled component. Each must be enough alone.
  hidden.add<MeshRenderer>(PrimitiveMesh::sphere, red).visible = false;
  Entity& inactive = world.createEntity("inactive");
  inactive.add<MeshRenderer>(PrimitiveMesh::sphere, red);
  inactive.setActive(false);
  Entity& disabled = world.createEntity("disabled");
  disabled.add<MeshRenderer>(PrimitiveMesh::sphere, red).setEnabled(false);

  const DrawList& list = frame();
  ASSERT_EQ(list.meshes.size(), 1u);
  EXPECT_EQ(list.meshes[0].sort.layer, 2);
  EXPECT_EQ(list.meshes[0].sort.order, 4);
  EXPECT_EQ(nullDevice->lastFrameStats().meshes, 1);
  a.transform().setPosition({3, 0, 1});
  // Column 3 of a glm matrix is its translation, so this reads the drawn position straight from
  // the model matrix.
  EXPECT_EQ(glm::vec3(frame().meshes[0].model[3]), glm::vec3(3, 0, 1)) << "drawn where the entity is now";
}

TEST_F(RenderSystemTest, aRenderersOwnMaterialTintsOnlyThatRenderer) {
  auto team = Material::create(Color(0, 0, 1));
  Entity& a = world.createEntity("a");
  Entity& b = world.createEntity("b");
  auto& ra = a.add<MeshRenderer>(PrimitiveMesh::cube, team);
  auto& rb = b.add<MeshRenderer>(PrimitiveMesh::cube, team);
  // Asking for material() gives this renderer its own copy, and the write goes into that copy. rb
  // never asks, so it keeps following the shared team material.
  ra.material()->color = Color(1, 1, 0);
  EXPECT_EQ(team->color, Color(0, 0, 1)) << "the shared material is untouched";
  EXPECT_EQ(ra.materialColor(), Color(1, 1, 0));
  EXPECT_EQ(rb.materialColor(), Color(0, 0, 1));
  EXPECT_EQ(ra.material(), ra.material()) << "one own copy, made once";
  const DrawList& list = frame();
  ASSERT_EQ(list.meshes.size(), 2u);
  // With equal layer and order, the list is expected in the order the entities were created: a,
  // then b.
  EXPECT_EQ(list.meshes[0].material->color, Color(1, 1, 0));
  EXPECT_EQ(list.meshes[1].material->color, Color(0, 0, 1));
  // Giving the renderer another shared material drops the old copy.
  auto enemy = Material::create(Color::red());
  ra.setMaterial(enemy);
  EXPECT_EQ(ra.materialColor(), Color::red());
  // Compares pointers, not colours: the new shared material itself is drawn until someone asks for
  // an own copy again.
  EXPECT_EQ(frame().meshes[0].material, enemy);
}

TEST_F(RenderSystemTest, spritesLinesTrailsAndParticlesAreCollected) {
  auto sprite = Sprite::create(Texture::create(Image(8, 8, Color::white())));
  Entity& s = world.createEntity("sprite");
  auto& sr = s.add<SpriteRenderer>(sprite);
  sr.color = Color(1, 0, 0, 0.5f);
  Entity& l = world.createEntity("line");
  auto& line = l.add<LineRenderer>();
  line.setPositions({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
  line.loop = true;
  // The points stay local and the entity's transform travels as the model matrix, which is why the
  // list is checked for (10, 0, 0) there and not in the points.
  line.useWorldSpace = false;
  l.transform().setPosition({10, 0, 0});
  Entity& bullet = world.createEntity("bullet");
  auto& trail = bullet.add<TrailRenderer>();
  // Far below the 0.5 units that the bullet moves per frame, so the distance filter does not
  // swallow its steps.
  trail.path.minVertexDistance = 0.01f;
  Entity& fx = world.createEntity("fx");
  auto& ps = fx.add<ParticleSystem>();
  ps.settings().emitRate = 120;
  // Longer than the 1/6 s that the loop simulates, so no particle dies before the count: 120 * 10
  // / 60 = 20.
  ps.settings().lifetime = 1.0f;

  for (int i = 0; i < 10; ++i) {
    bullet.transform().setPosition({i * 0.5f, 0, 0});
    frame();
  }
  const DrawList& list = system->lastDrawList();
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].color, Color(1, 0, 0, 0.5f));
  ASSERT_EQ(list.lines.size(), 2u);  // the line and the trail
  EXPECT_FALSE(list.lines[0].worldSpace);
  EXPECT_EQ(glm::vec3(list.lines[0].model[3]), glm::vec3(10, 0, 0));
  EXPECT_GE(list.lines[1].points.size(), 5u) << "the trail follows the bullet";
  ASSERT_EQ(list.particles.size(), 1u);
  EXPECT_NEAR(static_cast<int>(list.particles[0].particles.size()), 20, 3) << "120/s for 1/6 s";
  EXPECT_TRUE(ps.isEmitting());
  ps.stop();
  EXPECT_FALSE(ps.isEmitting());
  // Cleared before the jump. Otherwise the old points near x = 4.5 would be joined to the new
  // place at x = 100. One line is left, the LineRenderer's.
  trail.clear();
  bullet.transform().setPosition({100, 0, 0});
  EXPECT_EQ(frame().lines.size(), 1u) << "a cleared trail does not draw a line to its new place";
}

TEST_F(RenderSystemTest, uiIsDrawnInHierarchyOrderWithGroupOpacityFillAndText) {
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  Entity& panel = canvas.createChild("panel");
  auto& panelRect = panel.add<ui::RectLayout>();
  // Anchor and pivot both sit at the top-left, so the panel hangs from the upper edge: its bottom
  // is at 720 - 60 = 660.
  panelRect.anchorMin = panelRect.anchorMax = {0, 1};  // top-left corner
  panelRect.pivot = {0, 1};
  panelRect.sizeDelta = {300, 60};
  // Set on the panel but expected on the label's text as well: the group's opacity reaches down
  // the subtree.
  panel.add<ui::CanvasGroup>().alpha = 0.5f;
  auto& bar = panel.add<ui::Image>();
  bar.color = {0, 1, 0, 1};
  bar.fillMethod = ui::FillMethod::horizontal;
  bar.setFill(0.25f);
  Entity& label = panel.createChild("label");
  auto& labelRect = label.add<ui::RectLayout>();
  labelRect.anchorMin = {0, 0};
  // Anchors stretched over the parent with a zero sizeDelta give exactly the parent's rectangle,
  // which the test compares later.
  labelRect.anchorMax = {1, 1};
  labelRect.sizeDelta = {0, 0};
  auto& text = label.add<ui::Text>();
  text.text = "HP";
  text.align = ui::TextAlign::left;
  Entity& gone = canvas.createChild("gone");
  gone.add<ui::RectLayout>();
  gone.add<ui::Image>();
  gone.setActive(false);

  const DrawList& list = frame();
  // Only the panel's image and the label's text count. The canvas and the group add no items of
  // their own, and the inactive child is skipped.
  ASSERT_EQ(list.ui.size(), 2u);
  const auto* quad = std::get_if<UiQuad>(&list.ui[0]);
  ASSERT_TRUE(quad);
  EXPECT_EQ(quad->rect, (Rect{0, 660, 300, 60}));
  EXPECT_FLOAT_EQ(quad->color.a, 0.5f) << "group opacity";
  // The draw list has its own enums. The system translates ui::FillMethod and ui::TextAlign into
  // them, so left arrives as start.
  EXPECT_EQ(quad->fill, FillMethod::horizontal);
  EXPECT_FLOAT_EQ(quad->fillAmount, 0.25f);
  const auto* t = std::get_if<UiText>(&list.ui[1]);
  ASSERT_TRUE(t) << "children draw after (over) their parent";
  EXPECT_EQ(t->text, "HP");
  EXPECT_EQ(t->rect, quad->rect);
  EXPECT_EQ(t->horizontal, TextAlign::start);
  EXPECT_FLOAT_EQ(t->color.a, 0.5f);
}

// An element whose rectangle runs from min to min + size (canvas units, bottom-left origin).
Entity& uiBox(Entity& parent, const char* name, glm::vec2 min, glm::vec2 size) {
  Entity& e = parent.createChild(name);
  auto& rect = e.add<ui::RectLayout>();
  // With anchors and pivot in the lower-left corner, the anchored position is simply the offset
  // from the parent's lower-left corner.
  rect.anchorMin = rect.anchorMax = {0, 0};
  rect.pivot = {0, 0};
  rect.sizeDelta = size;
  // Callers give min in canvas units, not relative to the parent. A box at (50, 50) inside a
  // parent at (100, 100) gets the offset (-50, -50). The parent must therefore be placed first,
  // and one without a RectLayout counts as the origin.
  rect.setAnchoredPosition(min - (parent.get<ui::RectLayout>() ? parent.get<ui::RectLayout>()->worldRect().min : glm::vec2(0)));
  return e;
}

TEST_F(RenderSystemTest, aMaskCutsItsWholeSubtreeToItsRectangleAndNestedMasksIntersect) {
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  Entity& before = uiBox(canvas, "before", {0, 0}, {50, 50});
  before.add<ui::Image>();
  Entity& frameBox = uiBox(canvas, "frame", {100, 100}, {200, 200});
  frameBox.add<ui::Image>();
  frameBox.add<UiMask>();
  // Covers 50 to 650 on both axes, while the frame shows only 100 to 300.
  Entity& map = uiBox(frameBox, "map", {50, 50}, {600, 600});  // spills past the frame on all sides
  map.add<ui::Image>();
  Entity& label = uiBox(map, "label", {150, 150}, {100, 40});
  label.add<ui::Text>().text = "zone";
  // Spans 250 to 450; its overlap with the frame's 100 to 300 is 250 to 300, a 50 x 50 corner. It
  // has no image, so it adds a clip but no item, which makes six items and not seven.
  Entity& inner = uiBox(map, "inner", {250, 250}, {200, 200});  // a second mask over the corner
  inner.add<UiMask>();
  Entity& ring = uiBox(inner, "ring", {0, 0}, {700, 700});
  ring.add<ui::Image>();
  Entity& after = uiBox(canvas, "after", {400, 400}, {50, 50});
  after.add<ui::Image>();

  const DrawList& list = frame();
  ASSERT_EQ(list.ui.size(), 6u);
  // The items are a variant of quads and texts that both have a clip. An empty clip means the item
  // is not cut.
  auto clipOf = [&](size_t i) {
    return std::visit([](const auto& item) { return item.clip; }, list.ui[i]);
  };
  EXPECT_FALSE(clipOf(0)) << "elements outside the mask are not cut";
  EXPECT_EQ(clipOf(1), (Rect{100, 100, 200, 200})) << "the masked element itself";
  EXPECT_EQ(clipOf(2), (Rect{100, 100, 200, 200})) << "the map under it";
  ASSERT_TRUE(std::holds_alternative<UiText>(list.ui[3]));
  EXPECT_EQ(clipOf(3), (Rect{100, 100, 200, 200})) << "text is cut too";
  EXPECT_EQ(clipOf(4), (Rect{250, 250, 50, 50})) << "nested masks: the overlap of both";
  EXPECT_FALSE(clipOf(5)) << "a sibling after the masked subtree is free again";

  // Item 2 is the map, which had only this mask above it. The inner mask stays on and concerns the
  // ring alone.
  frameBox.get<UiMask>()->setEnabled(false);
  const DrawList& unmasked = frame();
  EXPECT_FALSE(std::visit([](const auto& item) { return item.clip; }, unmasked.ui[2])) << "a disabled mask cuts nothing";
}

TEST_F(RenderSystemTest, aHeldButtonIsDrawnWithItsPressedTintUntilThePointerLifts) {
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  Entity& e = uiBox(canvas, "button", {100, 100}, {200, 80});
  e.add<ui::Image>().color = {1.0f, 0.5f, 0.2f, 1.0f};
  ui::Button& button = e.add<ui::Button>();
  button.pressedTint = {0.5f, 0.5f, 0.5f, 1.0f};
  // Reads the system's current list on each call, so it reports the latest frame() and nothing
  // newer.
  auto colour = [&] { return std::get<UiQuad>(system->lastDrawList().ui.at(0)).color; };

  frame();
  EXPECT_EQ(colour(), Color(1.0f, 0.5f, 0.2f, 1.0f));
  // Inside the button, which covers x 100 to 300 and y 100 to 180. The press shows only after the
  // frame() that follows, because the world step handles it.
  world.input().pointerDown({150, 140});
  frame();
  ASSERT_TRUE(button.pressed);
  EXPECT_EQ(colour(), Color(0.5f, 0.25f, 0.1f, 1.0f)) << "tint multiplies the image colour";
  // Well outside the button: the press belongs to where the pointer went down, not to where it is
  // now.
  world.input().pointerMove({900, 600});
  frame();
  EXPECT_EQ(colour(), Color(0.5f, 0.25f, 0.1f, 1.0f)) << "still held after sliding off";
  // Lifted outside as well, so releasing must not depend on the pointer being over the button.
  world.input().pointerUp({900, 600});
  frame();
  EXPECT_EQ(colour(), Color(1.0f, 0.5f, 0.2f, 1.0f)) << "back to its colour on release";

  world.input().pointerDown({150, 140});
  frame();
  // The pointer is still down here, so the tint has to go because of the switch-off and not
  // because of a release.
  button.interactable = false;
  button.setEnabled(false);  // a switched-off button shows no press
  frame();
  EXPECT_EQ(colour(), Color(1.0f, 0.5f, 0.2f, 1.0f));
}

TEST_F(RenderSystemTest, aWiderWindowCentresTheLayoutInsteadOfStretchingIt) {
  // 1920 x 720 is 8:3, wider than the 16:9 reference of 1280 x 720.
  nullDevice->resize(1920, 720);
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  Entity& full = canvas.createChild("full");
  auto& rect = full.add<ui::RectLayout>();
  // Stretched over its whole parent, so the image's rectangle shows the area that the layout was
  // given.
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
  full.add<ui::Image>();
  const DrawList& list = frame();
  ASSERT_EQ(list.ui.size(), 1u);
  const Rect r = std::get<UiQuad>(list.ui[0]).rect;
  const glm::vec2 canvasSize = nullDevice->canvasSize();
  EXPECT_NEAR(r.width / r.height, 1280.0f / 720.0f, 1e-4f) << "reference aspect kept";
  // Equal centres mean that the spare width is split evenly between left and right.
  EXPECT_NEAR(r.x + r.width * 0.5f, canvasSize.x * 0.5f, 1e-3f);
  EXPECT_NEAR(r.y + r.height * 0.5f, canvasSize.y * 0.5f, 1e-3f);
}

TEST_F(RenderSystemTest, worldSpaceCanvasesPlaceTheirItemsAtTheEntityInWorldUnits) {
  Entity& tag = world.createEntity("nameTag");
  tag.transform().setPosition({50, 3, 20});
  auto& canvas = tag.add<ui::Canvas>();
  canvas.worldSpace = true;
  // The bar's 200 x 40 units thus become 2 x 0.4 in the world.
  canvas.worldScale = 0.01f;  // 100 canvas units per world unit
  canvas.sortingOrder = 7;
  Entity& bar = tag.createChild("bar");
  auto& rect = bar.add<ui::RectLayout>();
  rect.sizeDelta = {200, 40};  // centred on the canvas
  bar.add<ui::Image>().color = {1, 1, 0, 1};
  Entity& name = tag.createChild("name");
  name.add<ui::RectLayout>().sizeDelta = {300, 50};
  name.add<ui::Text>().text = "Bot 7";

  const DrawList& list = frame();
  EXPECT_TRUE(list.ui.empty()) << "world canvases are not screen overlays";
  ASSERT_EQ(list.worldUi.size(), 2u);
  const auto& quad = std::get<UiQuad>(list.worldUi[0].item);
  const glm::mat4& model = list.worldUi[0].model;
  // The w of 1 makes the matrix's translation count; z is 0 because the items lie flat on the
  // canvas plane.
  const glm::vec3 centre(model * glm::vec4(quad.rect.center(), 0, 1));
  EXPECT_NEAR(glm::distance(centre, glm::vec3(50, 3, 20)), 0.0f, 1e-4f);
  // Measured from the centre to the top-right corner, so half the size is expected: 100 * 0.01 =
  // 1.0 across and 20 * 0.01 = 0.2 up.
  const glm::vec3 corner(model * glm::vec4(quad.rect.right(), quad.rect.top(), 0, 1));
  EXPECT_NEAR(corner.x - centre.x, 1.0f, 1e-4f) << "200 canvas units wide is 2 world units";
  EXPECT_NEAR(corner.y - centre.y, 0.2f, 1e-4f);
  EXPECT_EQ(list.worldUi[0].sort.order, 7);
  EXPECT_TRUE(std::holds_alternative<UiText>(list.worldUi[1].item));
  EXPECT_EQ(nullDevice->lastFrameStats().worldUiItems, 2);
}

TEST_F(RenderSystemTest, aFocusedInputFieldShowsACaretAfterItsText) {
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  Entity& fieldEntity = canvas.createChild("field");
  auto& layout = fieldEntity.add<ui::RectLayout>();
  layout.sizeDelta = {400, 50};
  auto& shown = fieldEntity.add<ui::Text>();
  shown.align = ui::TextAlign::left;
  auto& field = fieldEntity.add<ui::InputField>();
  // The field writes into this separate text component, here on the same entity.
  field.textDisplay = Ref<ui::Text>(&shown);
  field.setText("abc");
  field.focus();
  // The caret blinks on real time; find a frame where it is on.
  bool sawCaret = false;
  for (int i = 0; i < 80 && !sawCaret; ++i) {
    const DrawList& list = frame();
    for (const auto& item : list.ui)
      if (const auto* q = std::get_if<UiQuad>(&item)) {
        // The field has no image, so any quad in the list can only be the caret.
        sawCaret = true;
        // The 400-wide field is centred on a canvas 1280 wide, so its left edge is at 640 - 200 =
        // 440.
        const float textLeft = 640 - 200;
        EXPECT_GT(q->rect.x, textLeft + 10) << "after the text, not at its start";
        EXPECT_LT(q->rect.x, textLeft + 200);
      }
  }
  EXPECT_TRUE(sawCaret);
  field.blur();
  // One frame after blur() no quad may remain, whatever phase the blinking was in.
  for (const auto& item : frame().ui) EXPECT_FALSE(std::holds_alternative<UiQuad>(item));
}

TEST_F(RenderSystemTest, anInputFieldKeepsItsTextOnOneLineInsideItsBox) {
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  Entity& box = uiBox(canvas, "field", {100, 100}, {240, 50});
  box.add<ui::Image>();
  auto& field = box.add<ui::InputField>();
  // Given in canvas units like its parent, so it sits 10 units in from the left and 3 up from the
  // bottom of the box.
  Entity& label = uiBox(box, "text", {110, 103}, {220, 44});
  auto& shown = label.add<ui::Text>();
  ASSERT_TRUE(shown.wrap) << "a plain text wraps";
  field.textDisplay = Ref<ui::Text>(&shown);
  // Exactly the number of letters. The break is dropped before it can use up a place; if it
  // counted, the last W would be lost.
  field.characterLimit = 16;
  field.setText("WWWWWWWW\nWWWWWWWW");  // sixteen wide letters, and a line break that must not count
  EXPECT_EQ(field.text, "WWWWWWWWWWWWWWWW");

  const DrawList& list = frame();
  const UiText* text = nullptr;
  for (const auto& item : list.ui) {
    if (const auto* t = std::get_if<UiText>(&item)) text = t;
  }
  ASSERT_NE(text, nullptr);
  // The same component had wrap on before it was bound, so the field is what turned it off.
  EXPECT_FALSE(text->wrap) << "one line, however long";
  // The clip is the rectangle of the field's own entity, not the smaller 220 x 44 label.
  EXPECT_EQ(text->clip, (Rect{100, 100, 240, 50})) << "cut at the field's box, not spilling beside it";
  // A text that could wrap would need more height at 220 than at 10000. Equal heights show that
  // the width no longer matters.
  EXPECT_FLOAT_EQ(shown.preferredHeight(220.0f), shown.preferredHeight(10000.0f)) << "never taller than a line";
}

TEST_F(RenderSystemTest, screenshotsFailCleanlyHeadless) {
  // The request is only noted here; the next frame tries it and leaves the failure in
  // lastScreenshot(). That frame is still presented, as the final count of 1 shows.
  system->requestScreenshot("/tmp/headless.png");
  frame();
  EXPECT_FALSE(system->lastScreenshot());
  EXPECT_NE(system->lastScreenshot().error().find("headless"), std::string::npos);
  EXPECT_EQ(nullDevice->framesPresented(), 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The player's text size: a text grows where its box has room, and never below its own size.
TEST_F(RenderSystemTest, aLargerTextSizeGrowsEachTextOnlyAsFarAsItsBoxAllows) {
  Entity& canvas = world.createEntity("canvas");
  canvas.add<ui::Canvas>();
  // The bounds follow from 0.55 * glyphs * size. "Damage" fits its 70 units up to 70 / 3.3 = 21.2,
  // and "More games" its 130 up to 130 / 5.5 = 23.6. "Damage and more" needs 165 at size 20,
  // already over 50, so it does not grow. In the paragraph the longest word has 9 glyphs and needs
  // 128.7 of 140 at size 26.
  struct Case {
    const char* text;
    float boxWidth;
    bool wrap;
    float drawnAtLeast, drawnAtMost;  // font size drawn, canvas units (the text's own is 20)
  };
  // The headless estimate: 0.55 of the font size per glyph.
  const Case cases[] = {
      {"Kills", 400, false, 26, 26},           // room enough: the whole 1.3 times
      {"Damage", 70, false, 21, 21.5f},        // 6 glyphs at 26 need 86: grown only to fit
      {"Damage and more", 50, false, 20, 20},  // did not fit before either: its own size
      {"More games", 130, true, 23.5f, 23.7f},  // one line before, one line after
      {"a long paragraph that wraps", 140, true, 26, 26},  // wraps anyway: its longest word fits
  };
  // Boxes 40 high are stacked 50 apart, so none overlaps the next.
  float y = 0;
  for (const Case& c : cases) {
    Entity& box = uiBox(canvas, c.text, {0, y}, {c.boxWidth, 40});
    auto& text = box.add<ui::Text>();
    text.text = c.text;
    text.fontSize = 20;
    text.wrap = c.wrap;
    y += 50;
  }
  // The scale is static and so shared by every text in the process. It is reset right after the
  // frame, before any ASSERT can return early and leave it set for other tests. The list already
  // holds the computed sizes.
  ui::Text::sizeScale = 1.3f;
  const DrawList& list = frame();
  ui::Text::sizeScale = 1.0f;
  ASSERT_EQ(list.ui.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Item i belongs to case i, because the boxes are drawn in the order they were created.
    const auto* t = std::get_if<UiText>(&list.ui[i]);
    ASSERT_TRUE(t);
    // The small slack absorbs float rounding, since several cases expect an exact size.
    EXPECT_GE(t->fontSize, cases[i].drawnAtLeast - 1e-3f) << t->text;
    EXPECT_LE(t->fontSize, cases[i].drawnAtMost + 1e-3f) << t->text;
  }
}

}  // namespace
}  // namespace engine
