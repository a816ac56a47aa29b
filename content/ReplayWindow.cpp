#include "content/ReplayWindow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <ostream>

#include "ai/autopilot.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "content/BattleScene.h"
#include "content/Simulation.h"
#include "content/StateHash.h"
#include "content/UiBuilders.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/FrameClock.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/system/Application.h"
#include "engine/ui/Text.h"
#include "frontend/UIDialogBattleResult.h"
#include "presentation/flowplayer.h"

namespace kestrune::content {
namespace {

constexpr std::array<float, 4> kSpeeds{0.5f, 1.0f, 2.0f, 4.0f};
constexpr int kNormalSpeed = 1;
constexpr double kSeekSeconds = 10;
constexpr int kMaxStepsPerShownFrame = 16;
constexpr float kFreeCameraSpeed = 30.0f;  // world units per second

// The recorded battle, stepped one recorded frame at a time exactly as it was first played.
class ReplayPlayback {
 public:
  ReplayPlayback(const Replay& replay, std::unique_ptr<engine::RenderDevice> device) : replay_(replay) {
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.seed = replay.seed});
    if (device) {
      render_ = &static_cast<engine::RenderSystem&>(
          world_->addSystem(std::make_unique<engine::RenderSystem>(*world_, std::move(device))));
      world_->addSystem(std::make_unique<engine::PhysicsSystem>(*world_));
      world_->addSystem(engine::AudioSystem::create(*world_, false));
    }
    prepareReplayWorld(*world_, replay);
    registerBattleScene(*world_, replaySetup(replay));
    world_->loadSceneNow(kBattleSceneIndex);
    if (UIDialogBattleResult* results = world_->findObjectOfType<UIDialogBattleResult>(true)) results->sendMatchReport = nullptr;
    if (replay.autopilot) world_->createEntity("autopilot").add<autopilot>().drivesSticks = false;
    port_.emplace(*world_);
  }

  engine::World& world() { return *world_; }
  engine::RenderSystem* render() { return render_; }
  int frame() const { return frame_; }
  bool done() const { return size_t(frame_) >= replay_.frames.size(); }
  const std::string& mismatch() const { return mismatch_; }
  int hashesChecked() const { return checked_; }

  void step() {
    if (done()) return;
    const PlayerInput& input = replay_.frames[size_t(frame_)];
    port_->play(input);
    if (frame_ + 1 == replay_.startFrame && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
    world_->step(input.frameSeconds);
    ++frame_;
    while (nextHash_ < replay_.hashes.size() && replay_.hashes[nextHash_].first <= frame_) {
      if (replay_.hashes[nextHash_].first == frame_) {
        ++checked_;
        if (stateHash(*world_) != replay_.hashes[nextHash_].second && mismatch_.empty()) {
          mismatch_ = "the match parts from the recording at frame " + std::to_string(frame_);
        }
      }
      ++nextHash_;
    }
  }

 private:
  const Replay& replay_;
  std::unique_ptr<engine::World> world_;
  engine::RenderSystem* render_ = nullptr;
  std::optional<PlayerInputPort> port_;
  int frame_ = 0;
  size_t nextHash_ = 0;
  int checked_ = 0;
  std::string mismatch_;
};

engine::Entity* robotNamed(engine::World& world, const std::string& name) {
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    const robotController* rc = robot->get<robotController>();
    if (rc && rc->robotName == name) return robot;
  }
  return nullptr;
}

// The window's device lent to one playback after another: seeking back builds the battle anew
// in the same window.
class LentDevice final : public engine::RenderDevice {
 public:
  explicit LentDevice(std::shared_ptr<engine::RenderDevice> device) : device_(std::move(device)) {
    canvasScaler = device_->canvasScaler;
  }
  bool headless() const override { return device_->headless(); }
  glm::ivec2 drawableSize() const override { return device_->drawableSize(); }
  void render(const engine::DrawList& list) override {
    if (!drawing) return;
    device_->render(list);
    stats_ = device_->lastFrameStats();
  }
  void present() override {
    if (drawing) device_->present();
  }

  bool drawing = true;  // off for the frames stepped between two shown ones
  std::optional<engine::Image> readPixels() override { return device_->readPixels(); }
  void resize(int width, int height) override { device_->resize(width, height); }
  std::string rendererName() const override { return device_->rendererName(); }
  glm::vec2 measureText(const std::string& text, float fontSize, bool bold) override {
    return device_->measureText(text, fontSize, bold);
  }

 private:
  std::shared_ptr<engine::RenderDevice> device_;
};

}  // namespace

PlayerFall findPlayerFall(const Replay& replay) {
  ReplayPlayback playback(replay, nullptr);
  PlayerFall fall;
  std::vector<std::pair<std::string, int>> kills;  // the total kill table at the frame before
  std::string lastKiller;
  while (!playback.done() && fall.frame == 0) {
    playback.step();
    gameConfigs* configs = gameConfigs::ins.get();
    if (!configs) continue;
    for (size_t i = 0; i < configs->endkills.size(); ++i) {
      const auto& [name, count] = configs->endkills.at(i);
      if (i >= kills.size()) {
        kills.emplace_back(name, count);
      } else if (kills[i].second != count) {
        kills[i].second = count;
        lastKiller = name;
      }
    }
    const UIDialogBattleResult* dialog = playback.world().findObjectOfType<UIDialogBattleResult>(true);
    if (dialog && dialog->result().placed > 0 && !dialog->result().won) {
      fall.frame = playback.frame();
      fall.attacker = lastKiller;
    }
  }
  return fall;
}

ReplayWindowOptions killcamOf(const Replay& replay, const PlayerFall& fall) {
  ReplayWindowOptions options;
  const float frameSeconds = replay.frames.empty() ? kFrameSeconds : replay.frames.front().frameSeconds;
  options.fromFrame = std::max(0, fall.frame - int(kKillcamSeconds / double(frameSeconds)));
  options.toFrame = fall.frame;
  options.followRobot = fall.attacker;
  return options;
}

int runReplayWindow(const Replay& replay, const ReplayWindowOptions& options, std::ostream& out, std::ostream& err) {
  engine::system::clearQuitRequest();
  engine::WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  std::shared_ptr<engine::RenderDevice> device;
  if (!options.headless) {
    engine::Result<std::unique_ptr<engine::RenderDevice>> opened = engine::openWindowDevice(settings);
    if (opened) {
      device = std::move(opened).value();
    } else {
      err << "kestrune: no window (" << opened.error() << "), running headless\n";
    }
  }
  if (!device) device = engine::headlessDevice(settings);
  LentDevice* lent = nullptr;
  auto lend = [&] {
    auto proxy = std::make_unique<LentDevice>(device);
    lent = proxy.get();
    return proxy;
  };
  auto playback = std::make_unique<ReplayPlayback>(replay, lend());
  engine::Input controls;  // the replay's own keys: they never reach the battle
  std::unique_ptr<engine::EventPump> events;
  const bool windowed = !device->headless();
  if (windowed) events = std::make_unique<engine::EventPump>(controls);
  const int last = options.toFrame > 0 ? std::min(options.toFrame, int(replay.frames.size())) : int(replay.frames.size());
  const float frameSeconds = replay.frames.empty() ? kFrameSeconds : replay.frames.front().frameSeconds;
  const std::string& attacker = options.followRobot;

  bool paused = false;
  int speed = kNormalSpeed;
  bool follow = true;
  int seekTo = options.fromFrame;
  double budget = 0;
  engine::ui::Text* status = nullptr;
  auto build = [&] {
    if (playback->world().findWithTag("replayStatus") == nullptr) {
      engine::Entity& canvas = makeCanvas(playback->world(), "replayCanvas", 90);
      canvas.setTag("replayStatus");
      status = &addLabel(canvas, "status", "", {kTop, kTop, {0.0f, -60.0f}, {900.0f, 36.0f}}, 24.0f);
    }
  };
  build();
  engine::FrameClock clock(engine::system::targetFrameRate());
  float real = 1.0f / 60.0f;
  bool running = true;
  while (running) {
    if (events) {
      events->poll();
      if (events->quitRequested()) break;
    }
    controls.beginFrame();
    if (controls.keyPressed(engine::Key::escape)) break;
    if (controls.keyPressed(engine::Key::space)) paused = !paused;
    if (controls.keyPressed(engine::Key::up)) speed = std::min(speed + 1, int(kSpeeds.size()) - 1);
    if (controls.keyPressed(engine::Key::down)) speed = std::max(speed - 1, 0);
    if (controls.keyPressed(engine::Key::tab)) follow = !follow;
    const int seekFrames = int(kSeekSeconds / frameSeconds);
    if (controls.keyPressed(engine::Key::right)) seekTo = std::min(playback->frame() + seekFrames, last);
    if (controls.keyPressed(engine::Key::left)) seekTo = std::max(playback->frame() - seekFrames, options.fromFrame);

    if (seekTo >= 0 && seekTo < playback->frame()) {
      // Back in time: the match is played again from its start.
      playback.reset();
      playback = std::make_unique<ReplayPlayback>(replay, lend());
      build();
    }
    lent->drawing = false;
    while (playback->frame() < seekTo && !playback->done()) playback->step();
    lent->drawing = true;
    seekTo = -1;

    engine::World& world = playback->world();
    if (flowplayer* camera = world.findObjectOfType<flowplayer>()) {
      camera->setEnabled(follow);
      if (follow && !attacker.empty()) {
        if (engine::Entity* robot = robotNamed(world, attacker)) camera->player = robot;
      }
      if (!follow) {
        const glm::vec2 pan{float(controls.keyHeld(engine::Key::d)) - float(controls.keyHeld(engine::Key::a)),
                            float(controls.keyHeld(engine::Key::w)) - float(controls.keyHeld(engine::Key::s))};
        engine::Transform& t = camera->transform();
        glm::vec3 forward = t.forward();
        forward.y = 0;
        if (glm::length(forward) > 0) forward = glm::normalize(forward);
        glm::vec3 right = t.right();
        right.y = 0;
        t.setPosition(t.position() + (right * pan.x + forward * pan.y) * kFreeCameraSpeed * real);
      }
    }
    const bool atEnd = playback->frame() >= last;
    if (status) {
      char text[160];
      std::snprintf(text, sizeof text, "REPLAY  %s  %gx  %d:%02d  %s%s", paused ? "paused" : "playing",
                    double(kSpeeds[size_t(speed)]), int(playback->frame() * frameSeconds) / 60,
                    int(playback->frame() * frameSeconds) % 60, follow ? (attacker.empty() ? "follow" : "killcam") : "free camera",
                    atEnd ? "  - end, Esc to close" : "");
      status->text = text;
    }
    int stepped = 0;
    if (!paused && !atEnd) {
      budget += double(real) * kSpeeds[size_t(speed)];
      const int due = std::min({int(budget / frameSeconds), kMaxStepsPerShownFrame, last - playback->frame()});
      for (; stepped < due; ++stepped) {
        lent->drawing = stepped + 1 == due;  // only the last one is shown
        playback->step();
      }
      lent->drawing = true;
      budget = due == kMaxStepsPerShownFrame ? 0 : budget - due * double(frameSeconds);
    }
    // Nothing stepped: the picture is drawn again without moving the match on.
    if (stepped == 0 && playback->render()) playback->render()->render();
    if (!windowed) {
      if (playback->frame() >= last) running = false;
      real = frameSeconds;
      budget = frameSeconds;
      continue;
    }
    real = std::min(clock.tick(), 0.1f);
    if (options.toFrame > 0 && atEnd) running = false;  // a killcam ends by itself
  }
  out << "replay: " << playback->frame() << " of " << replay.frames.size() << " frames played, "
      << playback->hashesChecked() << " state hashes checked\n";
  if (!playback->mismatch().empty()) {
    err << "kestrune: " << playback->mismatch() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kestrune::content
