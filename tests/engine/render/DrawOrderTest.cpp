/*
 * Builds small draw lists by hand and compares the sequence drawOrder returns with the expected
 * one, drawing nothing. Apart from one case with a tilted isometric view, the ordering tests put
 * the camera at the origin, so an item's z is its depth, and expected lists read from first drawn
 * to last, with later items covering earlier ones. The last test stands apart: it checks how
 * SortingLayers turns names into integer positions.
 */
#include <gtest/gtest.h>

#include "engine/render/DrawOrder.h"
#include "engine/render/SortingLayers.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// A camera at the origin looking along +z: depth is simply z.
DrawList listWithCameraAtOrigin() {
  DrawList list;
  list.camera.position = {0, 0, 0};
  return list;
}

SpriteDraw spriteAt(float z, SortKey sort) {
  SpriteDraw s;
  s.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, z));
  s.sort = sort;
  return s;
}

// The numbers returned are positions in list.sprites, not in the mixed order, so a mesh drawn
// between two sprites leaves no gap here.
std::vector<std::size_t> spriteOrder(const DrawList& list) {
  std::vector<std::size_t> out;
  for (const auto& ref : drawOrder(list))
    if (ref.kind == DrawKind::sprite) out.push_back(ref.index);
  return out;
}

TEST(DrawOrder, transparentItemsSortByLayerThenOrderThenFarFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, SortKey>> sprites;  // depth, key
    std::vector<std::size_t> expected;
  };
  // In the third case the sprites at depths 50, 5 and 20 have orders 3, -1 and 0. Ascending order
  // gives indices 1, 2, 0, so the farthest sprite is drawn last and depth has no say.
  const std::vector<Case> cases{
      {"same layer and order: far first", {{5, {0, 0}}, {20, {0, 0}}, {10, {0, 0}}}, {1, 2, 0}},
      {"higher layer on top whatever the distance", {{50, {1, 0}}, {5, {0, 0}}}, {1, 0}},
      {"higher order on top within a layer", {{50, {0, 3}}, {5, {0, -1}}, {20, {0, 0}}}, {1, 2, 0}},
      {"layer beats order", {{1, {0, 100}}, {1, {1, -100}}}, {0, 1}},
      {"equal keys and depth keep submission order", {{7, {0, 0}}, {7, {0, 0}}, {7, {0, 0}}}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    DrawList list = listWithCameraAtOrigin();
    for (const auto& [z, key] : c.sprites) list.sprites.push_back(spriteAt(z, key));
    EXPECT_EQ(spriteOrder(list), c.expected) << c.what;
  }
}

TEST(DrawOrder, opaqueMeshesComeFirstAndTransparentMeshesJoinTheSortedPass) {
  DrawList list = listWithCameraAtOrigin();
  auto solid = Material::create(Color(1, 0, 0, 1));
  auto glass = Material::create(Color(1, 1, 1, 0.5f));
  // The glass mesh is submitted first and the solid one second, so the solid mesh can only lead if
  // opacity decides. Glass and sprite share layer 2, where order 0 puts the glass before the
  // sprite's order 1.
  list.meshes.push_back({Mesh::primitive(PrimitiveMesh::cube), glass,
                         glm::translate(glm::mat4(1), glm::vec3(0, 0, 30)), {2, 0}});
  list.meshes.push_back({Mesh::primitive(PrimitiveMesh::cube), solid,
                         glm::translate(glm::mat4(1), glm::vec3(0, 0, 10)), {5, 5}});
  list.sprites.push_back(spriteAt(10, {2, 1}));
  const auto order = drawOrder(list);
  // Fatal on a mismatch, because the checks below index three entries.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].kind, DrawKind::mesh);
  EXPECT_EQ(order[0].index, 1u) << "the opaque mesh draws first despite its high layer";
  EXPECT_FALSE(order[0].transparent);
  EXPECT_EQ(order[1].kind, DrawKind::mesh);
  EXPECT_EQ(order[1].index, 0u);
  EXPECT_EQ(order[2].kind, DrawKind::sprite);
}

TEST(DrawOrder, depthIsMeasuredAlongTheViewDirection) {
  DrawList list;
  list.camera = CameraView::isometric({0, 0, 0}, 20, false, 40);
  // Two sprites beside each other on the ground: the one further along the view is far.
  const glm::vec3 along = list.camera.forward();
  list.sprites.push_back(spriteAt(0, {}));
  // Replaces the matrix spriteAt made. The camera stands 20 units back from its target, so the two
  // sprites lie at depths of about 22 and 18.
  list.sprites[0].model = glm::translate(glm::mat4(1), along * 2.0f);
  list.sprites.push_back(spriteAt(0, {}));
  list.sprites[1].model = glm::translate(glm::mat4(1), -along * 2.0f);
  EXPECT_EQ(spriteOrder(list), (std::vector<std::size_t>{0, 1}));
}

TEST(SortingLayers, namesResolveToTheirPositionAndUnknownNamesToDefault) {
  SortingLayers layers;
  EXPECT_EQ(layers.index("Default"), 0);
  EXPECT_EQ(layers.add("undergame"), 1);
  EXPECT_EQ(layers.add("robots"), 2);
  EXPECT_EQ(layers.add("undergame"), 1) << "adding twice keeps the first position";
  EXPECT_EQ(layers.index("robots"), 2);
  // Zero is also the index of "Default", so only contains can tell an unknown name from the
  // default layer.
  EXPECT_EQ(layers.index("nonsense"), 0);
  EXPECT_FALSE(layers.contains("nonsense"));
}

}  // namespace
}  // namespace engine
