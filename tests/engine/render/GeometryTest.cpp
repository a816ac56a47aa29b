// Shapes made on the CPU: primitives, UI fill fractions, ribbons and the canvas scale.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/BatchGeometry.h"
#include "engine/render/CameraView.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

TEST(Mesh, everyPrimitiveIsWoundOutwardAndHasItsNominalSize) {
  struct Case {
    PrimitiveMesh kind;
    const char* name;
    glm::vec3 size;  // extent of the bounds
    bool closed;     // the centre is inside
  };
  const std::vector<Case> cases{
      {PrimitiveMesh::cube, "cube", {1, 1, 1}, true},
      {PrimitiveMesh::sphere, "sphere", {1, 1, 1}, true},
      {PrimitiveMesh::cylinder, "cylinder", {1, 2, 1}, true},
      {PrimitiveMesh::capsule, "capsule", {1, 2, 1}, true},
      {PrimitiveMesh::plane, "plane", {10, 0, 10}, false},
      {PrimitiveMesh::quad, "quad", {1, 1, 0}, false},
  };
  for (const auto& c : cases) {
    const auto mesh = Mesh::primitive(c.kind);
    ASSERT_TRUE(mesh) << c.name;
    const glm::vec3 extent = mesh->boundsMax() - mesh->boundsMin();
    EXPECT_NEAR(extent.x, c.size.x, 1e-4f) << c.name;
    EXPECT_NEAR(extent.y, c.size.y, 1e-4f) << c.name;
    EXPECT_NEAR(extent.z, c.size.z, 1e-4f) << c.name;
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    ASSERT_EQ(idx.size() % 3, 0u) << c.name;
    int inward = 0, degenerate = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      const glm::vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, d = v[idx[i + 2]].position;
      const glm::vec3 n = glm::cross(b - a, d - a);
      if (glm::length(n) < 1e-7f) {
        ++degenerate;  // poles of the sphere and capsule
        continue;
      }
      const glm::vec3 centroid = (a + b + d) / 3.0f;
      const glm::vec3 shading = v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal;
      // The winding agrees with the stored normals, and for closed shapes points away from the centre.
      if (glm::dot(n, shading) <= 0 || (c.closed && glm::dot(n, centroid) <= 0)) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name;
    EXPECT_LT(degenerate, static_cast<int>(idx.size() / 3)) << c.name;
  }
  const glm::vec3 quadNormal = Mesh::primitive(PrimitiveMesh::quad)->vertices()[0].normal;
  EXPECT_EQ(quadNormal, glm::vec3(0, 0, -1)) << "quads face a camera looking along +z";
}

TEST(UiFill, theCoveredAreaIsTheFillFractionForEveryMethodAndOrigin) {
  const Rect rect{100, 50, 200, 80};
  const float full = rect.width * rect.height;
  for (FillMethod method : {FillMethod::horizontal, FillMethod::vertical, FillMethod::radial360}) {
    // A radial fill is linear in angle, not in area; the two agree at multiples of 45 degrees.
    const std::vector<float> amounts = method == FillMethod::radial360
                                           ? std::vector<float>{0.0f, 0.125f, 0.25f, 0.5f, 0.875f, 1.0f}
                                           : std::vector<float>{0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f};
    for (int origin = 0; origin < 4; ++origin) {
      for (float amount : amounts) {
        UiQuad q;
        q.rect = rect;
        q.fill = method;
        q.fillOrigin = origin;
        q.fillAmount = amount;
        std::vector<BatchVertex> out;
        appendUiQuad(out, q);
        EXPECT_NEAR(coveredArea(out), full * amount, full * 1e-4f)
            << "method " << static_cast<int>(method) << " origin " << origin << " amount " << amount;
        for (const auto& vertex : out) {
          EXPECT_TRUE(rect.contains(glm::vec2(vertex.position)) ||
                      glm::length(glm::vec2(vertex.position) - rect.center()) < 1e-3f);
        }
      }
    }
  }
}

TEST(UiFill, horizontalFillGrowsFromItsOriginAndCutsTheTextureWithIt) {
  UiQuad q;
  q.rect = {0, 0, 100, 10};
  q.fill = FillMethod::horizontal;
  q.fillAmount = 0.3f;
  std::vector<BatchVertex> fromLeft;
  appendUiQuad(fromLeft, q);
  float maxX = 0, maxU = 0;
  for (const auto& v : fromLeft) {
    maxX = std::max(maxX, v.position.x);
    maxU = std::max(maxU, v.uv.x);
  }
  EXPECT_NEAR(maxX, 30.0f, 1e-4f);
  EXPECT_NEAR(maxU, 0.3f, 1e-4f) << "the picture is cut, not squeezed";
  q.fillOrigin = 1;
  std::vector<BatchVertex> fromRight;
  appendUiQuad(fromRight, q);
  float minX = 100;
  for (const auto& v : fromRight) minX = std::min(minX, v.position.x);
  EXPECT_NEAR(minX, 70.0f, 1e-4f);
  q.fillAmount = 1.7f;  // out-of-range values clamp
  std::vector<BatchVertex> over;
  appendUiQuad(over, q);
  EXPECT_NEAR(coveredArea(over), 1000.0f, 1e-2f);
}

TEST(UiFill, radialFillSweepsClockwiseFromTheBottom) {
  UiQuad q;
  q.rect = {0, 0, 100, 100};
  q.fill = FillMethod::radial360;
  q.fillAmount = 0.25f;  // bottom to left, clockwise: the bottom-left quarter of the square
  std::vector<BatchVertex> out;
  appendUiQuad(out, q);
  for (const auto& v : out) {
    EXPECT_LE(v.position.x, 50.0f + 1e-3f);
    EXPECT_LE(v.position.y, 50.0f + 1e-3f);
  }
}

TEST(UiQuad, rotationTurnsAboutThePivotCounterClockwise) {
  UiQuad q;
  q.rect = {0, 0, 20, 10};
  q.rotation = 90.0f;
  std::vector<BatchVertex> out;
  appendUiQuad(out, q);
  // The right edge's middle (20, 5) turns to above the centre (10, 15).
  bool found = false;
  for (const auto& v : out) {
    EXPECT_NEAR(std::abs(v.position.x - 10.0f), 5.0f, 1e-4f);
    if (std::abs(v.position.y - 15.0f) < 1e-3f) found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_NEAR(coveredArea(out), 200.0f, 1e-3f);
}

TEST(LineRibbon, hasItsWidthAcrossTheViewAndClosesWhenLooped) {
  CameraView camera;
  camera.orthographic = true;
  camera.position = {0, 10, 0};
  camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // straight down
  LineDraw line;
  line.points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
  line.width = 0.5f;
  std::vector<BatchVertex> open;
  appendLine(open, line, camera);
  EXPECT_EQ(open.size(), 12u);  // two segments, two triangles each
  // Seen from above the ribbon lies flat: every vertex within half a width of the ground.
  for (const auto& v : open) EXPECT_NEAR(v.position.y, 0.0f, 1e-4f);
  // Start cap edge is exactly the width across.
  EXPECT_NEAR(glm::distance(open[0].position, open[5].position), 0.5f, 1e-4f);
  line.loop = true;
  std::vector<BatchVertex> closed;
  appendLine(closed, line, camera);
  EXPECT_EQ(closed.size(), 18u);
  line.points.resize(1);
  std::vector<BatchVertex> none;
  appendLine(none, line, camera);
  EXPECT_TRUE(none.empty());
}

TEST(CanvasScaler, keepsTheReferenceLayoutUndistortedAtAnyWindowSize) {
  CanvasScaler scaler;
  struct Case {
    glm::vec2 screen;
    float scale;
  };
  const std::vector<Case> cases{
      {{1280, 720}, 1.0f}, {{640, 360}, 0.5f}, {{2560, 1440}, 2.0f},
      {{1280, 1440}, std::sqrt(2.0f)},  // width ratio 1, height ratio 2: blended in log2
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(scaler.scaleFactor(c.screen), c.scale, 1e-4f);
    const glm::vec2 canvas = scaler.canvasSize(c.screen);
    EXPECT_NEAR(canvas.x / canvas.y, c.screen.x / c.screen.y, 1e-4f) << "no stretching";
  }
  // A wide window centres the 1280 x 720 layout.
  const glm::vec2 wide(1920, 720);
  const glm::vec2 offset = scaler.layoutOffset(wide);
  EXPECT_GT(offset.x, 0.0f);
  EXPECT_LT(offset.y, 0.0f);
  // The window's middle pixel is the layout's middle, the top-left pixel maps to y at the top.
  const glm::vec2 middle = scaler.screenToLayout(wide * 0.5f, wide);
  EXPECT_NEAR(middle.x, 640.0f, 1e-3f);
  EXPECT_NEAR(middle.y, 360.0f, 1e-3f);
  const glm::vec2 topLeft = scaler.screenToCanvas({0, 0}, {1280, 720});
  EXPECT_NEAR(topLeft.y, 720.0f, 1e-4f);
}

TEST(CameraView, isometricViewLooksDownThirtyDegreesAndTurnsFortyFive) {
  const CameraView view = CameraView::isometric({10, 0, 10}, 20, true, 8);
  const glm::vec3 f = view.forward();
  EXPECT_NEAR(std::asin(-f.y) * 180 / 3.14159265f, 30.0f, 1e-3f);
  EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 45.0f, 1e-3f);
  // The target is in the middle of the picture, and world +x lies to the lower right.
  const glm::vec3 centre = view.worldToViewport({10, 0, 10}, 16.0f / 9.0f);
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.z, 20.0f, 1e-3f);
  // Looking north-east and down: east is to the right and further away (up the screen), south
  // to the right and nearer (down), north to the left and up.
  const glm::vec3 east = view.worldToViewport({12, 0, 10}, 16.0f / 9.0f);
  EXPECT_GT(east.x, 0.5f);
  EXPECT_GT(east.y, 0.5f);
  const glm::vec3 south = view.worldToViewport({10, 0, 8}, 16.0f / 9.0f);
  EXPECT_GT(south.x, 0.5f);
  EXPECT_LT(south.y, 0.5f);
  const glm::vec3 north = view.worldToViewport({10, 0, 12}, 16.0f / 9.0f);
  EXPECT_LT(north.x, 0.5f);
  EXPECT_GT(north.y, 0.5f);
  // A perspective camera with a wider field of view shows the same point nearer the middle.
  const CameraView narrow = CameraView::isometric({10, 0, 10}, 20, false, 20);
  const CameraView wide = CameraView::isometric({10, 0, 10}, 20, false, 40);
  EXPECT_GT(std::abs(narrow.worldToViewport({12, 0, 10}, 1.0f).x - 0.5f),
            std::abs(wide.worldToViewport({12, 0, 10}, 1.0f).x - 0.5f));
}

}  // namespace
}  // namespace engine
