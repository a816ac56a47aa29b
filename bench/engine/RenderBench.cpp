// Frame cost of a battle-sized scene: 200 meshes, 30 sprites and HUD text at 1280 x 720.
// BM_RenderFrameGl draws through OpenGL on a private Xvfb server (Mesa's software rasteriser
// on CI); BM_RenderFrameHeadless runs the same frames into the null device, so the ratio of the
// two is the cost of the pixels alone; the GL case runs without and with 4x antialiasing. Both skip with a message when no display can be made.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/platform/VirtualDisplay.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

// withProps false leaves the camera and the ground only: the cost of clearing, filling the
// screen once and presenting, against which the scene's own cost shows.
void buildScene(World& world, bool withProps = true) {
  Entity& cam = world.createEntity("camera");
  cam.setTag("MainCamera");
  cam.add<Camera>().fieldOfView = 40;
  cam.transform().setRotation(CameraView::isometricRotation());
  cam.transform().setPosition(glm::vec3(100, 0, 100) -
                              CameraView::isometricRotation() * glm::vec3(0, 0, 1) * 60.0f);
  Entity& ground = world.createEntity("ground");
  ground.transform().setPosition({100, 0, 100});
  ground.transform().setLocalScale({20, 1, 20});
  ground.add<MeshRenderer>(PrimitiveMesh::plane, Material::create(Color(0.36f, 0.58f, 0.3f)));
  if (!withProps) return;
  const PrimitiveMesh kinds[] = {PrimitiveMesh::cube, PrimitiveMesh::sphere, PrimitiveMesh::cylinder,
                                 PrimitiveMesh::capsule};
  for (int i = 0; i < 199; ++i) {
    Entity& e = world.createEntity("prop");
    e.transform().setPosition({70.0f + (i % 20) * 3.0f, 0.5f, 70.0f + (i / 20) * 6.0f});
    e.add<MeshRenderer>(kinds[i % 4], Material::create(Color(0.3f + (i % 7) * 0.1f, 0.4f, 0.6f)));
  }
  Image dot(64, 64);
  dot.fillCircle(32, 32, 28, Color(1, 0.8f, 0.2f));
  auto sprite = Sprite::create(Texture::create(dot), 48.0f);
  for (int i = 0; i < 30; ++i) {
    Entity& e = world.createEntity("sprite");
    e.transform().setPosition({75.0f + (i % 10) * 5.0f, 2.0f, 75.0f + (i / 10) * 12.0f});
    e.transform().setRotation(CameraView::isometricRotation());
    e.add<SpriteRenderer>(sprite);
  }
  Entity& hud = world.createEntity("hud");
  hud.add<ui::Canvas>();
  for (int i = 0; i < 4; ++i) {
    Entity& label = hud.createChild("label");
    auto& rect = label.add<ui::RectLayout>();
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.pivot = {0, 1};
    rect.sizeDelta = {400, 50};
    rect.setAnchoredPosition({20, -20.0f - i * 60});
    auto& text = label.add<ui::Text>();
    text.text = "Robots left: " + std::to_string(30 - i);
    text.align = ui::TextAlign::left;
    label.add<ui::Image>().color = {0, 0, 0, 0.3f};
  }
}

VirtualDisplay* display() {
  static VirtualDisplay* shared = new VirtualDisplay(1280, 720);  // lives for the whole run
  return shared;
}

void runGlFrames(benchmark::State& state, int multisamples, bool withProps) {
  VirtualDisplay* xvfb = display();
  if (!xvfb->running()) {
    state.SkipWithError(("no display: " + xvfb->error()).c_str());
    return;
  }
  WindowSettings settings;
  settings.multisamples = multisamples;
  settings.multisampleInSoftware = true;  // measure what antialiasing would cost here
  auto opened = openWindowDevice(settings);
  if (!opened) {
    state.SkipWithError(("no GL window: " + opened.error()).c_str());
    return;
  }
  std::unique_ptr<RenderDevice> device = std::move(opened).value();
  state.SetLabel(device->rendererName());
  World world;
  auto& system = static_cast<RenderSystem&>(
      world.addSystem(std::make_unique<RenderSystem>(world, std::move(device))));
  buildScene(world, withProps);
  world.step(1.0f / 60.0f);  // uploads meshes, textures and text once
  for (auto _ : state) world.step(1.0f / 60.0f);
  state.counters["drawCalls"] = system.device().lastFrameStats().drawCalls;
  state.counters["triangles"] = static_cast<double>(system.device().lastFrameStats().triangles);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
// Real time: the software rasteriser draws on worker threads, so CPU time of this thread
// understates the frame.
void BM_RenderFrameGl(benchmark::State& state) {
  runGlFrames(state, static_cast<int>(state.range(0)), true);
}
void BM_RenderBareFrameGl(benchmark::State& state) { runGlFrames(state, 0, false); }

// The argument is the antialiasing sample count (0: off, 4: the window's default).
BENCHMARK(BM_RenderFrameGl)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RenderBareFrameGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_RenderFrameHeadless(benchmark::State& state) {
  World world;
  world.addSystem(std::make_unique<RenderSystem>(world, std::make_unique<NullRenderDevice>()));
  buildScene(world);
  for (auto _ : state) world.step(1.0f / 60.0f);
}
BENCHMARK(BM_RenderFrameHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
