#pragma once
// The windowed battle: opens a window with its GL device when a display is available (otherwise
// falls back to the null device with one line saying why), builds the battle scene and runs the
// main loop: events, one World step per frame, the frame limiter at the application's target
// frame rate, until the window closes, the game asks to quit, or the asked number of frames ran.
// `--screenshot FILE.png --frames N` writes the last of N frames.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "content/Scenes.h"

#include "content/BattleRun.h"
#include "engine/system/Application.h"

namespace engine {
class EventPump;
class RenderSystem;
class World;
}  // namespace engine

namespace kestrune::content {

struct WindowRunOptions {
  uint64_t seed = 1;
  int frames = 0;                   // 0: run until the window closes or quit is requested
  std::string screenshot;           // PNG path for the last frame; needs frames > 0
  bool headless = false;            // never open a window
  bool pressStart = false;          // press the start button at frame 1
  std::filesystem::path prefsFile;  // empty: preferences in memory
  int width = 1280;                 // window size, screen pixels
  int height = 720;
  // Game seconds per frame; 0 uses the real frame length (the screenshot and benchmark runs fix
  // it so that a seed always gives the same pictures).
  float fixedFrameSeconds = 0;
  // The whole game from the loader scene (menu, battles and back) instead of one battle.
  bool wholeGame = false;
  SceneSettings scenes;             // server URL and advertising ids of the whole game
  // The window opens at the size it had when the game last closed (the player's runs); runs
  // that fix their pictures keep width and height.
  bool keepWindowSize = false;
  // The whole game, but straight into a battle: the loader hands over to the battle scene, and
  // leaving it goes to the menu as usual.
  bool quickBattle = false;
};

// Where one frame's time went, seconds: physics steps, drawing (including the buffer swap), and
// the rest of the World step (game components, routines, navigation, UI).
struct FrameCost {
  double game = 0;
  double physics = 0;
  double render = 0;
};

// The battle in a window (or headless when none can be opened), stepped frame by frame.
class BattleWindow {
 public:
  explicit BattleWindow(const WindowRunOptions& options);
  ~BattleWindow();
  BattleWindow(const BattleWindow&) = delete;
  BattleWindow& operator=(const BattleWindow&) = delete;

  bool windowed() const { return windowed_; }
  // Why no window opened; empty when one did or headless was asked for.
  const std::string& fallbackReason() const { return fallbackReason_; }

  engine::World& world() { return *world_; }
  engine::RenderSystem& renderSystem() { return *render_; }

  // Handles pending events and steps one frame of dt game seconds. False once the window was
  // closed or the game asked to quit.
  bool frame(float dt);
  const FrameCost& lastCost() const { return cost_; }

 private:
  struct Timers;
  std::unique_ptr<engine::World> world_;
  engine::RenderSystem* render_ = nullptr;
  std::unique_ptr<engine::EventPump> events_;
  std::unique_ptr<Timers> timers_;
  void applyDisplaySettings();
  void keepWindowSize();

  bool windowed_ = false;
  engine::system::DisplaySettings display_;  // what the window was last given
  std::string fallbackReason_;
  int framesRun_ = 0;
  bool pressStart_ = false;
  bool keepsWindowSize_ = false;
  FrameCost cost_;
};

// Runs the battle with the options; the summary line of a single battle goes to out (the whole
// game prints none), the fallback line and errors to err. Returns the process exit code: 0, or 1 when the screenshot could not be written.
int runWindowed(const WindowRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestrune::content
