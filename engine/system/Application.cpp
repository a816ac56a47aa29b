/*
 * Holds the process-wide settings in one function-local object that every getter and setter goes
 * through. Nothing here acts on a value: a quit request is just a flag that stays set until it is
 * cleared.
 */
#include "engine/system/Application.h"

namespace engine::system {
namespace {

struct ApplicationState {
  std::string identifier = kDefaultApplicationIdentifier;
  bool quit = false;
  int frameRate = 0;  // frames per second; 0: unlimited
  DisplaySettings display;
};

ApplicationState& state() {
  // Built on first use, so it is ready even when another file's static initialiser calls in.
  static ApplicationState s;
  return s;
}

}  // namespace

const std::string& applicationIdentifier() { return state().identifier; }

void setApplicationIdentifier(std::string identifier) {
  // An empty identifier restores the default.
  state().identifier = identifier.empty() ? std::string(kDefaultApplicationIdentifier) : std::move(identifier);
}

void requestQuit() { state().quit = true; }
bool quitRequested() { return state().quit; }
void clearQuitRequest() { state().quit = false; }

int targetFrameRate() { return state().frameRate; }
void setTargetFrameRate(int framesPerSecond) { state().frameRate = framesPerSecond > 0 ? framesPerSecond : 0; }
// A rate of 50 gives 0.02 s; the test keeps an unlimited rate of 0 from dividing by zero.
double targetFrameSeconds() { return state().frameRate > 0 ? 1.0 / state().frameRate : 0.0; }

const DisplaySettings& displaySettings() { return state().display; }
void setDisplaySettings(const DisplaySettings& settings) { state().display = settings; }

}  // namespace engine::system
