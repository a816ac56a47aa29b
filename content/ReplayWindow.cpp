/*
 * Plays a recorded battle again, in a window or headless, by feeding its input to a newly built
 * world and comparing state hashes on the way. ReplayPlayback owns that world and moves only
 * forward, one recorded frame per step; playReplayOn drives it from real time and the viewer's
 * keys, and seeks back by building a new playback and stepping it up to the frame wanted. Each
 * playback draws through its own LentDevice on the one shared device. GameHandles must be taken
 * before the first playback is built and outlive the last. A request slot at the end passes a
 * replay from the menu to whoever takes it.
 */
#include "content/ReplayWindow.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

#include "ai/autopilot.h"
#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/roboholder.h"
#include "battle/robotController.h"
#include "combat/damager.h"
#include "content/BattleRun.h"
#include "content/BattleScene.h"
#include "content/GameReplayRecorder.h"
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
#include "frontend/UIDialogBase.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "frontend/loadscene.h"
#include "presentation/AudioHandler.h"
#include "presentation/flowplayer.h"
#include "presentation/moveSound.h"

namespace kestrune::content {
namespace {

constexpr std::array<float, 4> kSpeeds{0.5f, 1.0f, 2.0f, 4.0f};
// An index into kSpeeds, not a factor: entry 1 is 1x.
constexpr int kNormalSpeed = 1;
constexpr double kSeekSeconds = 10;
// Bounds the work between two shown frames, so that fast playback on a slow machine falls behind
// instead of freezing the window.
constexpr int kMaxStepsPerShownFrame = 16;
constexpr float kFreeCameraSpeed = 30.0f;  // world units per second
constexpr double kHoldAtEndSeconds = 1.5;  // the last picture stays this long before closing
// Real seconds of stepping toward a sought frame between two shown ones.
constexpr double kSeekSliceSeconds = 0.2;

// The process-wide handles the scenes set as they are built, taken before a playback builds its
// battle (which sets them anew) and given back after it: the game's scene that waits meanwhile
// finds its own again.
class GameHandles {
 public:
  GameHandles()
      : configs_(gameConfigs::ins),
        log_(eliminationLog::ins),
        holder_(roboholder::instance),
        damage_(damager::ins),
        audio_(AudioHandler::ins),
        move_(moveSound::ins),
        loadScene_(loadscene::ins),
        loader_(levelLoader::ins),
        message_(UIDialogMessage::instance),
        recorder_(gameReplayRecorder::active),
        modal_(UIDialogMessage::isModalShow),
        showing_(UIDialogMessage::InShowing),
        dontHide_(UIDialogMessage::dontHide),
        backKeyFrame_(UIDialogBase::backKeyUsedFrame) {}
  // Puts back every handle and flag the constructor took. A handle added to one list must be added
  // to the other, or the waiting scene goes on with the playback's object.
  ~GameHandles() {
    gameConfigs::ins = configs_;
    eliminationLog::ins = log_;
    roboholder::instance = holder_;
    damager::ins = damage_;
    AudioHandler::ins = audio_;
    moveSound::ins = move_;
    loadscene::ins = loadScene_;
    levelLoader::ins = loader_;
    UIDialogMessage::instance = message_;
    gameReplayRecorder::active = recorder_;
    UIDialogMessage::isModalShow = modal_;
    UIDialogMessage::InShowing = showing_;
    UIDialogMessage::dontHide = dontHide_;
    UIDialogBase::backKeyUsedFrame = backKeyFrame_;
  }
  // A copy would restore the same handles a second time, at the end of its own life.
  GameHandles(const GameHandles&) = delete;
  GameHandles& operator=(const GameHandles&) = delete;

 private:
  engine::Ref<gameConfigs> configs_;
  engine::Ref<eliminationLog> log_;
  engine::Ref<roboholder> holder_;
  engine::Ref<damager> damage_;
  engine::Ref<AudioHandler> audio_;
  engine::Ref<moveSound> move_;
  engine::Ref<loadscene> loadScene_;
  engine::Ref<levelLoader> loader_;
  engine::Ref<UIDialogMessage> message_;
  engine::Ref<gameReplayRecorder> recorder_;
  bool modal_;
  bool showing_;
  bool dontHide_;
  int64_t backKeyFrame_;
};

// The window's device lent to one playback after another: seeking back builds the battle anew
// in the same window.
class LentDevice final : public engine::RenderDevice {
 public:
  explicit LentDevice(std::shared_ptr<engine::RenderDevice> device) : device_(std::move(device)) {
    // The scaler is a plain member, not a forwarded call, so it is copied once here; a later
    // change on the real device does not reach this proxy.
    canvasScaler = device_->canvasScaler;
  }
  bool headless() const override { return device_->headless(); }
  glm::ivec2 drawableSize() const override { return device_->drawableSize(); }
  void render(const engine::DrawList& list) override {
    // With drawing off nothing reaches the device, and stats_ keeps the figures of the last frame
    // that was drawn.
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

// Draws only while the lent device does: the frames stepped between two shown ones build no
// picture at all (the match never reads what is drawn, so it plays the same).
class QuietRenderSystem final : public engine::RenderSystem {
 public:
  QuietRenderSystem(engine::World& world, std::unique_ptr<LentDevice> device) : RenderSystem(world, std::move(device)) {}
  void render() override {
    // The cast holds because the constructor accepts no device but a LentDevice.
    if (static_cast<LentDevice&>(device()).drawing) RenderSystem::render();
  }
};
constexpr int kReplayCanvasOrder = 90;     // over the battle's HUD and dialogs

// The recorded battle, stepped one recorded frame at a time exactly as it was first played.
class ReplayPlayback {
 public:
  // The order matters: the world gets its seed and systems, then prepareReplayWorld sets the
  // preferences, clocks and random source, and only then is the scene loaded, since the battle
  // reads them while it is built. With a null device the render, physics and audio systems below
  // are not added, which is how findPlayerFall plays without a picture.
  ReplayPlayback(const Replay& replay, std::unique_ptr<LentDevice> device) : replay_(replay) {
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.seed = replay.seed});
    if (device) {
      render_ = &static_cast<engine::RenderSystem&>(
          world_->addSystem(std::make_unique<QuietRenderSystem>(*world_, std::move(device))));
      world_->addSystem(std::make_unique<engine::PhysicsSystem>(*world_));
      world_->addSystem(engine::AudioSystem::create(*world_, false));
    }
    prepareReplayWorld(*world_, replay);
    registerBattleScene(*world_, replaySetup(replay));
    world_->loadSceneNow(kBattleSceneIndex);
    // The match was already played once; clearing the callback keeps its results dialog from
    // reporting it again.
    if (UIDialogBattleResult* results = world_->findObjectOfType<UIDialogBattleResult>(true)) results->sendMatchReport = nullptr;
    // Its decisions are part of the match, and it steers the frames it steered alone.
    if (replay.autopilot) world_->createEntity("autopilot").add<autopilot>();
    port_.emplace(*world_);
  }

  engine::World& world() { return *world_; }
  engine::RenderSystem* render() { return render_; }
  // The number of frames played so far, which is also the index of the next input: 0 before the
  // first step.
  int frame() const { return frame_; }
  bool done() const { return size_t(frame_) >= replay_.frames.size(); }
  const std::string& mismatch() const { return mismatch_; }
  int hashesChecked() const { return checked_; }

  // Plays one recorded frame: the input first, then the start button if it is due, then the world,
  // and last the hash check on the state that results. The recorded frame length is used, never
  // the real time passed, so speed, pauses and seeks leave the match unchanged. Does nothing once
  // the input is used up.
  void step() {
    if (done()) return;
    const PlayerInput& input = replay_.frames[size_t(frame_)];
    port_->play(input);
    // frame_ + 1 is the frame about to be played, counted from 1. A startFrame of 2 therefore
    // fires on the second step, and 0 never matches.
    if (frame_ + 1 == replay_.startFrame && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
    world_->step(input.frameSeconds);
    ++frame_;
    // Moves past every stored hash up to this frame, but compares only those taken at exactly this
    // frame. One with a smaller frame number is passed over uncounted, so it cannot block those
    // behind it.
    while (nextHash_ < replay_.hashes.size() && replay_.hashes[nextHash_].first <= frame_) {
      if (replay_.hashes[nextHash_].first == frame_) {
        ++checked_;
        // Only the first difference is kept, since later ones follow from it. checked_ counts
        // comparisons made, whether they matched or not.
        if (stateHash(*world_) != replay_.hashes[nextHash_].second && mismatch_.empty()) {
          mismatch_ = "the match parts from the recording at frame " + std::to_string(frame_);
        }
      }
      ++nextHash_;
    }
  }

 private:
  // A reference, not a copy: the replay must outlive the playback.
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

}  // namespace

// Finds the frame at which the player was placed without winning, and who most likely did it, by
// playing the match without a device. The results dialog gives the frame. The attacker is the
// robot whose count in the kill table changed last up to then. fall.frame stays 0 when the player
// won or was never placed, and the attacker stays empty when no count had changed.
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
      // The first sight of a table row only records its count. It takes a later change, such as 0
      // to 1, to name a killer; when two rows change in one frame, the later row wins.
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

// Turns a fall into a range to play: from kKillcamSeconds before it, or from the start if it came
// sooner, up to the fall itself. The first frame's length stands for all of them. Call it only for
// a fall that was found: with frame 0 the range has no end, as playReplayOn reads toFrame 0 as the
// whole replay.
ReplayWindowOptions killcamOf(const Replay& replay, const PlayerFall& fall) {
  ReplayWindowOptions options;
  const float frameSeconds = replay.frames.empty() ? kFrameSeconds : replay.frames.front().frameSeconds;
  options.fromFrame = std::max(0, fall.frame - int(kKillcamSeconds / double(frameSeconds)));
  options.toFrame = fall.frame;
  options.followRobot = fall.attacker;
  return options;
}

engine::ui::Text& buildReplayControls(engine::World& world) {
  engine::Entity& canvas = makeCanvas(world, "replayCanvas", kReplayCanvasOrder);
  // The tag is how playReplayOn finds this canvas again and sees that a world already has its
  // controls.
  canvas.setTag("replayStatus");
  // Low in the middle, over the player's bars and between the sticks' areas: the top of the
  // screen holds the board, the counters, the countdown and the minimap.
  engine::ui::Image& strip =
      addImage(canvas, "replayStrip", {kBottomCenter, kBottomCenter, {0.0f, 100.0f}, {520.0f, 100.0f}}, "overlay");
  // The strip is only for reading, so it takes no presses from what lies under it.
  strip.raycastTarget = false;
  engine::ui::Text& status = addLabel(strip.entity(), "status", "", {kTop, kTop, {0.0f, -6.0f}, {500.0f, 36.0f}}, "label");
  status.bold = true;
  status.wrap = false;
  const char* keys[] = {"Space: pause   Up/Down: speed   Left/Right: 10 s", "Tab: follow or free camera (WASD)   Escape: close"};
  for (int line = 0; line < 2; ++line) {
    engine::ui::Text& text = addLabel(strip.entity(), "keys" + std::to_string(line), keys[line],
                                      {kTop, kTop, {0.0f, -44.0f - 24.0f * float(line)}, {500.0f, 24.0f}}, "caption");
    text.color = theme().colour("textMuted");
    text.wrap = false;
  }
  return status;
}

// Each pass of the loop reads the keys, moves a seek on by one slice, places the camera, writes
// the status line, and then steps as many recorded frames as real time and speed call for. Seeking
// and normal stepping exclude each other within a pass. The result tells how far the playback got,
// how many hashes were compared, the first mismatch, and whether the application was asked to
// quit.
ReplayPlayed playReplayOn(const std::shared_ptr<engine::RenderDevice>& device, const Replay& replay,
                          const ReplayWindowOptions& options) {
  const GameHandles kept;  // the waiting scene's, given back when the playback is gone
  ReplayPlayed played;
  {
    // Points into the current playback, whose render system owns the device. lend() sets it anew
    // for each playback, and it must not be used between the old one's end and that call.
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
    // The frame to stop at: toFrame held to the replay's length, or the whole replay when toFrame
    // is 0. A toFrame of 900 on 700 frames gives 700.
    const int last = options.toFrame > 0 ? std::min(options.toFrame, int(replay.frames.size())) : int(replay.frames.size());
    const float frameSeconds = replay.frames.empty() ? kFrameSeconds : replay.frames.front().frameSeconds;
    const std::string& attacker = options.followRobot;

    bool paused = false;
    int speed = kNormalSpeed;
    bool follow = true;
    int seekTo = options.fromFrame;  // the frame sought; -1: none
    int seekOrigin = 0;              // the frame that seek stepped on from
    // Recorded seconds owed to the playback but not yet stepped.
    double budget = 0;
    double heldAtEnd = 0;
    engine::ui::Text* status = nullptr;
    engine::ui::Text* warning = nullptr;
    // Adds the status strip and the hidden warning box to the playback's world. Both pointers
    // belong to that world, so this must run again after every rebuild, before they are next used.
    auto build = [&] {
      if (playback->world().findWithTag("replayStatus") == nullptr) {
        status = &buildReplayControls(playback->world());
        engine::Entity& canvas = *playback->world().findWithTag("replayStatus");
        engine::Entity& box = addImage(canvas, "mismatch", {kCenter, kCenter, {0.0f, 0.0f}, {820.0f, 150.0f}}, "overlay").entity();
        warning = &addLabel(box, "text", "", {kCenter, kCenter, {0.0f, 0.0f}, {780.0f, 130.0f}}, "label");
        warning->color = theme().colour("danger");
        box.setActive(false);
      }
    };
    build();
    engine::FrameClock clock(engine::system::targetFrameRate());
    float real = 1.0f / 60.0f;
    bool running = true;
    while (running) {
      if (events) {
        events->poll();
        if (events->quitRequested()) {
          // Lets the caller tell a closed application from a replay left with Escape.
          played.quit = true;
          break;
        }
      }
      controls.beginFrame();
      if (controls.keyPressed(engine::Key::escape) || controls.backPressed()) break;
      if (controls.keyPressed(engine::Key::space)) paused = !paused;
      if (controls.keyPressed(engine::Key::up)) speed = std::min(speed + 1, int(kSpeeds.size()) - 1);
      if (controls.keyPressed(engine::Key::down)) speed = std::max(speed - 1, 0);
      if (controls.keyPressed(engine::Key::tab)) follow = !follow;
      // Frames of 0.02 s make a skip of 500 frames.
      const int seekFrames = int(kSeekSeconds / frameSeconds);
      const bool parted = !playback->mismatch().empty();
      // A key pressed during a seek moves the frame sought on from where that seek goes.
      const bool wasSeeking = seekTo >= 0;
      // Right pressed twice at frame 100 with skips of 500 aims at 600 and then at 1100, even if
      // the first seek has only come to frame 300.
      const int seekFrom = wasSeeking ? seekTo : playback->frame();
      // Once the match has parted there is nothing further on to reach, so Right is ignored. Left
      // still works and plays the match from its start again.
      if (controls.keyPressed(engine::Key::right) && !parted) seekTo = std::min(seekFrom + seekFrames, last);
      // Stops at fromFrame, so a killcam cannot be wound back to before its own beginning.
      if (controls.keyPressed(engine::Key::left)) seekTo = std::max(seekFrom - seekFrames, options.fromFrame);
      // Set only when a seek starts. One that is extended keeps its origin, and the percentage
      // covers the whole way.
      if (!wasSeeking && seekTo >= 0) seekOrigin = playback->frame();

      if (seekTo >= 0 && seekTo < playback->frame()) {
        // Back in time: the match is played again from its start.
        playback.reset();
        playback = std::make_unique<ReplayPlayback>(replay, lend());
        build();
        seekOrigin = 0;
      }
      // A skip plays the match at full speed without drawing it, one slice of real time between
      // two shown frames: a long one keeps the window answering its keys and shows how far it got.
      bool seeking = false;
      if (seekTo >= 0) {
        lent->drawing = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSeekSliceSeconds);
        // The time limit applies only with a window to keep alive; headless, the whole seek runs
        // in this one pass.
        while (playback->frame() < seekTo && !playback->done() && playback->mismatch().empty() &&
               (!windowed || std::chrono::steady_clock::now() < until)) {
          playback->step();
        }
        lent->drawing = true;
        // Still true only if the time slice ran out. Reaching the frame, the end of the input or a
        // mismatch ends the seek.
        seeking = playback->frame() < seekTo && !playback->done() && playback->mismatch().empty();
        if (!seeking) {
          seekTo = -1;
          // Time saved up from before the seek would otherwise be played as a burst after it.
          budget = 0;
        }
      }

      engine::World& world = playback->world();
      if (flowplayer* camera = world.findObjectOfType<flowplayer>()) {
        // Set on every pass, because a rebuilt playback brings a new camera that knows nothing of
        // the choice made with Tab.
        camera->setEnabled(follow);
        if (follow && !attacker.empty()) {
          // When no robot of that name is found, the camera keeps the target it has.
          if (engine::Entity* robot = robotNamed(world, attacker)) camera->player = robot;
        }
        if (!follow) {
          const glm::vec2 pan{float(controls.keyHeld(engine::Key::d)) - float(controls.keyHeld(engine::Key::a)),
                              float(controls.keyHeld(engine::Key::w)) - float(controls.keyHeld(engine::Key::s))};
          engine::Transform& t = camera->transform();
          glm::vec3 forward = t.forward();
          // Panning stays level: the height is dropped and the rest brought back to length 1, so a
          // tilted camera moves forward at full speed. Looking straight down leaves no length, and
          // normalizing that would divide by zero.
          forward.y = 0;
          if (glm::length(forward) > 0) forward = glm::normalize(forward);
          glm::vec3 right = t.right();
          right.y = 0;
          // Uses real time, so the free camera moves at the same pace at every speed and also
          // while paused.
          t.setPosition(t.position() + (right * pan.x + forward * pan.y) * kFreeCameraSpeed * real);
        }
      }
      // A replay whose hashes stop matching goes no further: what follows would be another match.
      const bool stopped = !playback->mismatch().empty();
      const bool atEnd = playback->frame() >= last || stopped;
      if (status && seeking) {
        char text[120];
        const int to = int(float(seekTo) * frameSeconds);
        // From origin 200 to 800, frame 350 shows 100 * 150 / 600 = 25 %.
        const int percent = 100 * (playback->frame() - seekOrigin) / std::max(1, seekTo - seekOrigin);
        std::snprintf(text, sizeof text, "%s  going to %d:%02d  %d %%", attacker.empty() ? "REPLAY" : "KILLCAM", to / 60,
                      to % 60, percent);
        status->text = text;
      } else if (status) {
        char text[200];
        std::snprintf(text, sizeof text, "%s  %s  %gx  %d:%02d  %s%s", attacker.empty() ? "REPLAY" : "KILLCAM",
                      stopped ? "stopped" : paused ? "paused" : "playing", double(kSpeeds[size_t(speed)]),
                      int(playback->frame() * frameSeconds) / 60, int(playback->frame() * frameSeconds) % 60,
                      follow ? (attacker.empty() ? "follow" : "on the attacker") : "free camera",
                      atEnd ? "   Esc: close" : "");
        status->text = text;
      }
      // The box starts hidden, so the text is written once, when the mismatch is first seen.
      if (stopped && warning && !warning->entity().parent()->activeSelf()) {
        const int at = int(playback->frame() * frameSeconds);
        char text[240];
        std::snprintf(text, sizeof text,
                      "This replay no longer matches the recorded match (from %d:%02d on).\n"
                      "It stops here rather than show a different match.",
                      at / 60, at % 60);
        warning->text = text;
        warning->entity().parent()->setActive(true);
      }
      int stepped = 0;
      if (!paused && !atEnd && !seeking) {
        // At 0.5x, with passes and recorded frames both of 0.02 s, each pass adds 0.01 s and every
        // second pass steps one frame; at 4x each pass steps four.
        budget += double(real) * kSpeeds[size_t(speed)];
        // The last term keeps the playback from stepping beyond the frame it should end on.
        const int due = std::min({int(budget / frameSeconds), kMaxStepsPerShownFrame, last - playback->frame()});
        for (; stepped < due && playback->mismatch().empty(); ++stepped) {
          lent->drawing = stepped + 1 == due;  // only the last one is shown
          playback->step();
        }
        lent->drawing = true;
        // At the cap the backlog is dropped, or a machine that cannot keep up would owe more on
        // every pass. At 4x, a pass of 0.1 s owes 20 frames of 0.02 s: 16 are played and the rest
        // forgotten. Below the cap the unused fraction carries over.
        budget = due == kMaxStepsPerShownFrame ? 0 : budget - due * double(frameSeconds);
      }
      // Nothing stepped (or the last step was cut short): the picture is drawn again as it stands.
      if ((stepped == 0 || !playback->mismatch().empty()) && playback->render()) playback->render()->render();
      // Without a window no clock is read: each pass is granted time from the recorded frame
      // length, so the loop always moves on, as fast as it can, until the last frame or a
      // mismatch.
      if (!windowed) {
        if (playback->frame() >= last || !playback->mismatch().empty()) running = false;
        real = frameSeconds;
        budget = frameSeconds;
        continue;
      }
      // A stall, such as a dragged window, counts as 0.1 s at most and does not make the match
      // leap ahead.
      real = std::min(clock.tick(), 0.1f);
      // A playback that ends by itself shows its last picture a moment first; one that parted
      // from the recording waits for Escape, so its message is read.
      if (atEnd && !stopped && (options.endsByItself || options.toFrame > 0)) {
        heldAtEnd += double(real);
        if (heldAtEnd >= kHoldAtEndSeconds) running = false;
      }
    }
    // Read here because the playback ends with this block.
    played.frames = playback->frame();
    played.hashesChecked = playback->hashesChecked();
    played.mismatch = playback->mismatch();
  }
  return played;
}

// Plays one replay and reports it on the two streams. It returns 1 only for a mismatch: a window
// that cannot be opened falls back to headless with a message, and closing early still returns 0.
int runReplayWindow(const Replay& replay, const ReplayWindowOptions& options, std::ostream& out, std::ostream& err) {
  // A quit request left from before would end this window on its first pass.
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
  const ReplayPlayed played = playReplayOn(device, replay, options);
  out << "replay: " << played.frames << " of " << replay.frames.size() << " frames played, " << played.hashesChecked
      << " state hashes checked\n";
  if (!played.mismatch.empty()) {
    err << "kestrune: " << played.mismatch << "\n";
    return 1;
  }
  return 0;
}

namespace {
// One slot for the whole process, made on first use and empty until requestReplay fills it.
std::optional<ReplayRequest>& pendingRequest() {
  static std::optional<ReplayRequest> pending;
  return pending;
}
}  // namespace

// A second request made before the first is taken replaces it.
void requestReplay(ReplayRequest request) { pendingRequest() = std::move(request); }

std::optional<ReplayRequest> takeReplayRequest() {
  std::optional<ReplayRequest> taken = std::move(pendingRequest());
  // Moving from an optional leaves it engaged, so without the reset replayRequested would stay
  // true and the emptied request could be taken again.
  pendingRequest().reset();
  return taken;
}

bool replayRequested() { return pendingRequest().has_value(); }

}  // namespace kestrune::content
