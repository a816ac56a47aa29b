// Draws real frames through OpenGL on a private Xvfb server (Mesa's software rasteriser) and
// checks the pixels that a player would look for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GlRenderDevice.h"
#include "engine/render/RenderDevice.h"
#include "GlTestSupport.h"

namespace engine {
namespace {

using namespace engine::rendertest;

// Used both as the plane's material and as the reference in the pixel count, so the scene and the
// check cannot drift apart.
const Color ground{0.32f, 0.55f, 0.28f, 1.0f};
const Color sky{0.08f, 0.09f, 0.12f, 1.0f};

// Loose enough for slight shading of the cube's (0.85, 0.05, 0.05), yet the ground fails on green
// (0.55) and the sky on red (0.08).
bool reddish(const Color& c) { return c.r > 0.35f && c.g < 0.2f && c.b < 0.2f; }

class RenderDeviceTest : public GlTest {
 protected:
  // A skip raised inside requireDisplay() only leaves that helper, so SetUp has to test
  // IsSkipped() itself before it opens a window. A failed ASSERT here keeps the test body from
  // running with a null device_.
  void SetUp() override {
    requireDisplay();
    if (IsSkipped()) return;
    auto opened = openGlDevice(640, 360);
    ASSERT_TRUE(opened) << opened.error();
    device_ = std::move(opened).value();
  }

  // The battle look: grass ground, isometric camera at 30 degrees pitch and 45 of yaw.
  DrawList scene() const {
    DrawList list;
    list.clearColor = sky;
    list.camera = CameraView::isometric({0, 0, 0}, 30.0f, false, 40.0f);
    list.ambient = 1.0f;  // flat light keeps colours exact for the checks below
    list.meshes.push_back({Mesh::primitive(PrimitiveMesh::plane),
                           Material::create(ground, true),
                           glm::scale(glm::mat4(1.0f), glm::vec3(20.0f)), {}});
    // The matrices apply from right to left: the cube is scaled about its own origin and then
    // moved, so cubeAt_ stays its centre. The other order would double the offset too and put it
    // at (6, 2, -4). The cube must stay the last mesh, because the layer test removes it with
    // pop_back().
    list.meshes.push_back({Mesh::primitive(PrimitiveMesh::cube),
                           Material::create(Color(0.85f, 0.05f, 0.05f), true),
                           glm::translate(glm::mat4(1.0f), cubeAt_) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)),
                           {}});
    return list;
  }

  std::unique_ptr<RenderDevice> device_;
  // Shared by scene() and the projection check, which must speak of the same point.
  glm::vec3 cubeAt_{3.0f, 1.0f, -2.0f};
};

TEST_F(RenderDeviceTest, groundCoversThePictureAndTheCubeIsWhereTheCameraPutsIt) {
  DrawList list = scene();
  device_->render(list);
  const auto image = device_->readPixels();
  ASSERT_TRUE(image);
  // The picture is saved before the pixels are judged, so a failed expectation leaves an image to
  // look at.
  const Result<void> written = writePng(*image, artifact("render-ground-cube.png"));
  ASSERT_TRUE(written) << written.error();
  ASSERT_EQ(image->width, 640);
  ASSERT_EQ(image->height, 360);

  const int all = image->width * image->height;
  const int grass = countPixels(*image, {0, 0, image->width, image->height},
                                [](const Color& c) { return near(c, ground, 0.04f); });
  // Half of 640 x 360 is 115200 pixels; the cube and any visible sky have to fit in the rest.
  EXPECT_GT(grass, all / 2) << "the ground colour should cover most of the picture";

  const glm::vec3 v = list.camera.worldToViewport(cubeAt_, device_->aspect());
  const int cx = static_cast<int>(v.x * image->width);
  // Viewport y grows upwards and image rows grow downwards, hence the flip: a v.y of 0.25 lands on
  // row 270 of 360.
  const int cy = static_cast<int>((1.0f - v.y) * image->height);
  // A 12 x 12 window holds 144 pixels, and more than 120 must be red, so up to 23 may miss at the
  // edges.
  const Region around{cx - 6, cy - 6, cx + 6, cy + 6};
  EXPECT_GT(countPixels(*image, around, reddish), 120) << "red cube expected at " << cx << "," << cy;
  // And not somewhere else: the red blob is centred on the projected point.
  const Region red = boundsOf(*image, reddish);
  // The middle of the bounding box is compared, so even one stray red pixel far from the cube
  // would stretch the box and move it.
  EXPECT_NEAR((red.x0 + red.x1) / 2.0, cx, 8.0);
  EXPECT_NEAR((red.y0 + red.y1) / 2.0, cy, 8.0);
  EXPECT_EQ(device_->lastFrameStats().meshes, 2);
}

TEST_F(RenderDeviceTest, textIsDrawnInsideItsRectangleAndNowhereElse) {
  DrawList list = scene();
  UiText label;
  label.text = "KILLS 12";
  label.rect = {40, 600, 400, 80};  // canvas units, bottom-left origin
  label.fontSize = 48;
  label.bold = true;
  label.color = Color::white();
  list.ui.push_back(label);
  device_->render(list);
  const auto image = device_->readPixels();
  ASSERT_TRUE(image);
  const Result<void> written = writePng(*image, artifact("render-text.png"));
  ASSERT_TRUE(written) << written.error();

  // Canvas to pixels: the 640 x 360 window shows the 1280 x 720 canvas at half scale.
  const float s = device_->canvasScale();
  ASSERT_NEAR(s, 0.5f, 1e-4f);
  // The label spans y 600 to 680 from the bottom, so its top edge is row (720 - 680) * 0.5 = 20
  // and its bottom edge row 60. Horizontally it runs from 20 to 220.
  const Region inside{static_cast<int>(40 * s), static_cast<int>((720 - 680) * s),
                      static_cast<int>(440 * s), static_cast<int>((720 - 600) * s)};
  auto whiteish = [](const Color& c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
  EXPECT_GT(countPixels(*image, inside, whiteish), 150) << "text pixels expected in its rectangle";
  // Starts at row 62, two rows past the rectangle, and spans the full width.
  const Region below{0, inside.y1 + 2, image->width, image->height};
  EXPECT_EQ(countPixels(*image, below, whiteish), 0);
}

TEST_F(RenderDeviceTest, transparentItemsDrawInLayerOrderNotDistance) {
  // Two overlapping sprites: the nearer one is on a lower layer, so the farther one covers it.
  DrawList list = scene();
  // Takes the cube off, which leaves only the ground behind the sprites.
  list.meshes.pop_back();
  auto white = Texture::create(Image(64, 64, Color::white()));
  auto sprite = Sprite::create(white, 16.0f);  // 4 x 4 world units
  // Turns the sprites parallel to the view plane. Moving one of them against the camera's forward
  // direction then changes its depth but hardly its place in the picture, so both cover the
  // sampled point.
  const glm::mat4 facing = glm::mat4_cast(CameraView::isometricRotation());
  const glm::vec3 at(0, 1, 0);
  const glm::vec3 towardCamera = -list.camera.forward();
  SpriteDraw nearSprite{sprite, glm::translate(glm::mat4(1), at + towardCamera * 2.0f) * facing,
                        Color(0, 0, 1, 1), false, false, {0, 0}};
  // The sort key is layer first, then order: {1, 0} lies above {0, 0} although this sprite is two
  // units farther away.
  SpriteDraw farSprite{sprite, glm::translate(glm::mat4(1), at) * facing, Color(1, 1, 0, 1),
                       false, false, {1, 0}};
  list.sprites = {nearSprite, farSprite};
  device_->render(list);
  auto image = device_->readPixels();
  ASSERT_TRUE(image);
  ASSERT_TRUE(writePng(*image, artifact("render-layers.png")));
  const glm::vec3 v = list.camera.worldToViewport(at, device_->aspect());
  const Color centre = image->pixelColor(static_cast<int>(v.x * image->width),
                                         static_cast<int>((1 - v.y) * image->height));
  EXPECT_TRUE(near(centre, Color(1, 1, 0), 0.05f)) << centre.r << " " << centre.g << " " << centre.b;

  // Same layer, higher order on the near one: now blue wins.
  list.sprites[1].sort = {0, 0};
  // The list itself is unchanged, with blue still first, so plain list order would leave yellow on
  // top.
  list.sprites[0].sort = {0, 1};
  device_->render(list);
  image = device_->readPixels();
  const Color again = image->pixelColor(static_cast<int>(v.x * image->width),
                                        static_cast<int>((1 - v.y) * image->height));
  EXPECT_TRUE(near(again, Color(0, 0, 1), 0.05f));
}

TEST_F(RenderDeviceTest, resizingKeepsTheAspectOfTheWorldAndTheScaleOfTheCanvas) {
  const DrawList list = scene();
  device_->render(list);
  auto before = device_->readPixels();
  ASSERT_TRUE(before);
  const Region a = boundsOf(*before, reddish);

  device_->resize(360, 360);
  // The X server applies the new size asynchronously.
  for (int i = 0; i < 100 && device_->drawableSize() != glm::ivec2(360, 360); ++i) {
    // Waits at most 100 times 10 ms, about a second. The assertion after the loop turns a timeout
    // into a failure instead of comparing pictures of the wrong size.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(device_->drawableSize(), glm::ivec2(360, 360));
  device_->render(list);
  auto after = device_->readPixels();
  ASSERT_TRUE(after);
  ASSERT_TRUE(writePng(*after, artifact("render-resized.png")));
  const Region b = boundsOf(*after, reddish);
  // Same vertical field of view and height: the cube keeps its size and proportions in pixels.
  const double ratioBefore = double(a.x1 - a.x0) / (a.y1 - a.y0);
  const double ratioAfter = double(b.x1 - b.x0) / (b.y1 - b.y0);
  EXPECT_NEAR(ratioAfter, ratioBefore, 0.08);
  EXPECT_NEAR(b.y1 - b.y0, a.y1 - a.y0, 3);
  // The canvas keeps 720 units of height blended with the width: smaller scale, same layout.
  EXPECT_LT(device_->canvasScale(), 0.5f);
  // Canvas units times pixels per unit must give back the window width. Height alone would have
  // kept the scale at 360 / 720 = 0.5.
  EXPECT_NEAR(device_->canvasSize().x * device_->canvasScale(), 360.0f, 0.5f);
}

TEST_F(RenderDeviceTest, gpuCopiesOfDeadMeshesTexturesAndTextsAreReleased) {
  // The counters and intervals are reached through the concrete class. The cast is unchecked and
  // relies on openGlDevice() having made a GlRenderDevice.
  auto& gl = static_cast<GlRenderDevice&>(*device_);
  // Short intervals let a dozen frames stand for a long run; both numbers are tied to the loop
  // lengths below.
  gl.sweepInterval = 10;
  ASSERT_NE(gl.text(), nullptr);
  gl.text()->maxIdleFrames = 5;
  DrawList list = scene();
  device_->render(list);
  device_->present();
  // Counted after one full frame, when the meshes of the lasting scene have already been uploaded.
  const std::size_t meshesBefore = gl.gpuMeshCount(), texturesBefore = gl.gpuTextureCount();
  {
    // A burst of short-lived things: own meshes, sprite textures and changing texts.
    DrawList burst = scene();
    // Each round adds one mesh and two textures, one for the sprite and one for the text. The
    // strings "-0", "-7" up to "-133" all differ, so no text can share a cached picture with
    // another.
    for (int i = 0; i < 20; ++i) {
      burst.meshes.push_back({Mesh::makeCube(0.5f), Material::create(Color::white()),
                              glm::translate(glm::mat4(1), glm::vec3(i, 0, 0)), {}});
      burst.sprites.push_back({Sprite::create(Texture::create(Image(4, 4, Color::white()))),
                               glm::mat4(1), Color::white(), false, false, {}});
      UiText t;
      t.text = "-" + std::to_string(i * 7);
      t.rect = {10, 10, 100, 30};
      burst.ui.push_back(t);
    }
    device_->render(burst);
    device_->present();
  }
  // The burst list is already destroyed here, but its GPU copies wait for a sweep, so the counts
  // are still high.
  EXPECT_GE(gl.gpuMeshCount(), meshesBefore + 20);
  EXPECT_GE(gl.gpuTextureCount(), texturesBefore + 40);
  // The text cache lets go after its idle frames, the device after its next sweep.
  for (int i = 0; i < 12; ++i) {
    device_->render(list);
    device_->present();
  }
  EXPECT_LT(gl.gpuTextureCount(), texturesBefore + 40) << "sprites are released first";
  // Twelve frames exceed the sweep interval of 10, so each loop contains a sweep. The second loop
  // collects textures that the text cache was still holding during the first.
  for (int i = 0; i < 12; ++i) {
    device_->render(list);
    device_->present();
  }
  // Equality works both ways: nothing of the burst remains, and nothing that the lasting scene
  // draws was thrown away.
  EXPECT_EQ(gl.gpuMeshCount(), meshesBefore);
  EXPECT_EQ(gl.gpuTextureCount(), texturesBefore);
}

TEST(RenderDeviceHeadless, fallsBackToTheNullDeviceWithOneLineOfReason) {
  const char* old = std::getenv("DISPLAY");
  // Copied at once, because the pointer from getenv need not survive the unsetenv that follows.
  const std::string saved = old ? old : "";
  unsetenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedWayland = wayland ? wayland : "";
  unsetenv("WAYLAND_DISPLAY");
  auto opened = openWindowDevice(WindowSettings{});
  // The environment is restored before the first ASSERT, which would return early and leave later
  // tests without a display. A variable that was unset stays unset instead of becoming empty.
  if (old) setenv("DISPLAY", saved.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("display"), std::string::npos) << opened.error();
  EXPECT_EQ(opened.error().find('\n'), std::string::npos);
  auto device = headlessDevice(WindowSettings{});
  EXPECT_EQ(device->drawableSize(), glm::ivec2(1280, 720));
  const Result<void> shot = device->screenshot("/tmp/never.png");
  EXPECT_FALSE(shot);
  EXPECT_FALSE(shot.error().empty());
}

}  // namespace
}  // namespace engine
