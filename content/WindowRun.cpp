#include "content/WindowRun.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "content/GameReplayRecorder.h"
#include "content/MenuScene.h"
#include "content/ReplayWindow.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/FrameClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/system/Application.h"
#include "engine/util/Log.h"
#include "frontend/GameSettings.h"
#include "frontend/levelLoader.h"

namespace kestrune::content {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The physics and render systems with a stopwatch around their work, so a frame's cost can be
// split without touching the engine.
class TimedPhysicsSystem final : public engine::PhysicsSystem {
 public:
  TimedPhysicsSystem(engine::World& world, double& spent) : PhysicsSystem(world), spent_(spent) {}
  void fixedStep(float dt) override {
    const Clock::time_point start = Clock::now();
    PhysicsSystem::fixedStep(dt);
    spent_ += secondsSince(start);
  }

 private:
  double& spent_;
};

class TimedRenderSystem final : public engine::RenderSystem {
 public:
  TimedRenderSystem(engine::World& world, std::unique_ptr<engine::RenderDevice> device, double& spent)
      : RenderSystem(world, std::move(device)), spent_(spent) {}
  void render() override {
    const Clock::time_point start = Clock::now();
    RenderSystem::render();
    spent_ += secondsSince(start);
  }

 private:
  double& spent_;
};

constexpr float kLongestFrame = 0.1f;  // seconds; a stall is not simulated as one huge step

}  // namespace

struct BattleWindow::Timers {
  double physics = 0;
  double render = 0;
};

BattleWindow::BattleWindow(const WindowRunOptions& options)
    : world_(std::make_unique<engine::World>(engine::WorldOptions{.seed = options.seed, .prefsFile = options.prefsFile})),
      timers_(std::make_unique<Timers>()),
      pressStart_(options.pressStart),
      keepsWindowSize_(options.keepWindowSize) {
  // The player's settings, and the window size of the last run unless one is asked for.
  const GameSettings stored = applyStoredSettings(*world_);
  engine::WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  if (options.keepWindowSize) {
    settings.width = stored.windowWidth;
    settings.height = stored.windowHeight;
  }
  settings.vsync = stored.vsync;
  std::unique_ptr<engine::RenderDevice> device;
  if (!options.headless) {
    // No window (no display, no GL 3.3, shaders the driver rejects): a headless game beats none.
    engine::Result<std::unique_ptr<engine::RenderDevice>> opened = engine::openWindowDevice(settings);
    if (opened) {
      device = std::move(opened).value();
    } else {
      fallbackReason_ = opened.error();
    }
  }
  if (!device) device = engine::headlessDevice(settings);
  windowed_ = !device->headless();
  engine::RenderDevice& shown = *device;
  render_ = &static_cast<engine::RenderSystem&>(
      world_->addSystem(std::make_unique<TimedRenderSystem>(*world_, std::move(device), timers_->render)));
  world_->addSystem(std::make_unique<TimedPhysicsSystem>(*world_, timers_->physics));
  world_->addSystem(engine::AudioSystem::create(*world_, !windowed_));
  if (windowed_) {
    display_.vsync = stored.vsync;
    applyDisplaySettings();
    events_ = std::make_unique<engine::EventPump>(world_->input(), [&shown](glm::vec2 pixel, glm::vec2 windowSize) {
      return shown.canvasScaler.screenToLayout(pixel, windowSize);
    });
  }
  if (options.wholeGame) {
    registerScenes(*world_, options.scenes);
    levelLoader::startScene = options.quickBattle ? kBattleSceneIndex : kMenuSceneIndex;
    world_->loadSceneNow(0);  // the loader, which carries on into the menu (or the battle)
  } else {
    BattleSetup setup = battleSetup();
    setup.replaySlot = !options.scenes.replayDir.empty();
    setup.replayDir = options.scenes.replayDir;
    setup.pruneReplays = options.scenes.pruneReplays;
    registerBattleScene(*world_, setup);
    world_->loadSceneNow(kBattleSceneIndex);
  }
}

BattleWindow::~BattleWindow() { keepWindowSize(); }

void BattleWindow::applyDisplaySettings() {
  const engine::system::DisplaySettings& wanted = engine::system::displaySettings();
  if (events_) events_->stickDeadZone = wanted.stickDeadZone;
  if (!windowed_ || wanted == display_) return;
  engine::RenderDevice& device = render_->device();
  if (wanted.fullscreen != display_.fullscreen) {
    if (wanted.fullscreen) keepWindowSize();  // the size to come back to
    device.setFullscreen(wanted.fullscreen);
    if (!wanted.fullscreen) {
      // Not every desktop gives the window its size back by itself.
      const GameSettings stored = GameSettings::load(world_->prefs());
      device.resize(stored.windowWidth, stored.windowHeight);
    }
  }
  if (wanted.vsync != display_.vsync) device.setVsync(wanted.vsync);
  display_ = wanted;
}

void BattleWindow::keepWindowSize() {
  if (!windowed_ || !keepsWindowSize_ || render_->device().fullscreen()) return;
  const glm::ivec2 size = render_->device().windowSize();
  GameSettings settings = GameSettings::load(world_->prefs());
  if (size.x <= 0 || size.y <= 0 || (settings.windowWidth == size.x && settings.windowHeight == size.y)) return;
  settings.windowWidth = size.x;
  settings.windowHeight = size.y;
  settings.save(world_->prefs());
}

bool BattleWindow::frame(float dt) {
  if (events_) {
    events_->poll();
    if (events_->quitRequested()) return false;
  }
  timers_->physics = 0;
  timers_->render = 0;
  const Clock::time_point start = Clock::now();
  const float stepped = std::clamp(dt, 0.0f, kLongestFrame);
  world_->step(stepped);
  // A paused frame plays no step of the match, so the replay keeps nothing of it.
  if (gameReplayRecorder* recorder = gameReplayRecorder::active.get(); recorder && !world_->paused()) {
    recorder->afterStep(stepped);
  }
  const double total = secondsSince(start);
  // Full screen and back, in every scene: F11 or Alt+Enter.
  const engine::Input& input = world_->input();
  if (windowed_ && (input.keyPressed(engine::Key::f11) || (input.keyHeld(engine::Key::alt) && input.keyPressed(engine::Key::enter)))) {
    toggleFullscreen(*world_);
  }
  applyDisplaySettings();
  // A screen asked to see a replay: it plays in this window while this world waits as it is.
  if (std::optional<ReplayRequest> request = takeReplayRequest()) {
    const std::shared_ptr<engine::RenderDevice> device(&render_->device(), [](engine::RenderDevice*) {});
    const ReplayPlayed played = playReplayOn(device, request->replay, request->options);
    if (!played.mismatch.empty()) engine::log::warn("replay: " + played.mismatch);
    if (played.quit) return false;
  }
  ++framesRun_;
  // The start button does no more than raise the flag (as BattleRun does headless).
  if (framesRun_ == 1 && pressStart_ && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
  cost_.physics = timers_->physics;
  cost_.render = timers_->render;
  cost_.game = std::max(0.0, total - cost_.physics - cost_.render);
  return !engine::system::quitRequested();
}

int runWindowed(const WindowRunOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.screenshot.empty() && options.frames <= 0) {
    err << "kestrune: --screenshot needs --frames N with N >= 1\n";
    return 2;
  }
  engine::system::clearQuitRequest();
  BattleWindow battle(options);
  if (!battle.fallbackReason().empty()) err << "kestrune: no window (" << battle.fallbackReason() << "), running headless\n";
  engine::FrameClock clock(engine::system::targetFrameRate());
  float dt = options.fixedFrameSeconds > 0 ? options.fixedFrameSeconds : kFrameSeconds;
  // Headless, nobody can close the game: a run without a frame count stops after a minute.
  const int frames = battle.windowed() || options.frames > 0 ? options.frames : 3000;
  int played = 0;
  for (int frame = 1; frames <= 0 || frame <= frames; ++frame) {
    if (frame == options.frames && !options.screenshot.empty()) battle.renderSystem().requestScreenshot(options.screenshot);
    if (!battle.frame(dt)) break;
    played = frame;
    // In a window the frame limiter paces to the target, which the game may change while it
    // runs; a fixed step still paces so the picture does not race. Headless runs as fast as it can.
    if (battle.windowed()) {
      clock.targetFrameRate = engine::system::targetFrameRate();
      const float real = clock.tick();
      dt = options.fixedFrameSeconds > 0 ? options.fixedFrameSeconds : real;
    }
  }

  // A counted run ends here: a battle still being recorded closes its replay with this frame's
  // hash (the whole game's battles end with their match, or when they are left).
  if (!options.wholeGame) {
    if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->finish();
  }
  // The summary line belongs to a counted battle run; the whole game closes without one.
  if (!options.wholeGame) out << formatSummary(summarize(battle.world(), options.seed)) << "\n";

  if (!options.screenshot.empty()) {
    if (!battle.windowed()) {
      err << "kestrune: no screenshot without a window: " << options.screenshot << " not written\n";
      return 1;
    }
    if (const engine::Result<void>& shot = battle.renderSystem().lastScreenshot(); !shot) {
      const std::string why = played < frames ? "the game was closed after frame " + std::to_string(played) + " of " +
                                                    std::to_string(frames)
                                              : shot.error();
      err << "kestrune: screenshot not written: " << why << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace kestrune::content
