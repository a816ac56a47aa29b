#pragma once
// Process-wide application settings and requests that game code hands to the main loop: the
// application identifier, a quit request and the target frame rate. Plain values; the main loop
// reads them once per frame. Main thread only.
#include <string>

namespace engine::system {

constexpr const char* kDefaultApplicationIdentifier = "com.kestrune.game";

// The identifier of the running game, as store links name it. A setting; default above.
const std::string& applicationIdentifier();
void setApplicationIdentifier(std::string identifier);

// Asks the main loop to end after the current frame.
void requestQuit();
bool quitRequested();
void clearQuitRequest();  // a new session (tests, a restarted loop)

// Frames per second the main loop's frame limiter aims at; 0 or below means no limit.
int targetFrameRate();
void setTargetFrameRate(int framesPerSecond);
// Seconds one frame should take at the target rate; 0 without a limit.
double targetFrameSeconds();

// What the player asked of the window; the main loop applies it when it changes.
struct DisplaySettings {
  bool fullscreen = false;
  bool vsync = false;
  float stickDeadZone = 0.15f;  // gamepad stick travel (0..1) that counts as centred
  bool operator==(const DisplaySettings&) const = default;
};
const DisplaySettings& displaySettings();
void setDisplaySettings(const DisplaySettings& settings);

}  // namespace engine::system
