#pragma once
// Whether a windowed run should try a real audio output at all. Opening the SDL mixer on a
// machine without sound (a test display, a container) makes the sound libraries print pages of
// errors to stderr before failing; looking first lets the game fall back to the null backend with
// one line of its own.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// What the machine offers, read from the environment and the device directory.
struct AudioEnvironment {
  std::string driverOverride;  // SDL_AUDIODRIVER as set by the user; empty when unset
  bool soundServer = false;    // a PulseAudio or PipeWire socket is reachable
  bool playbackDevice = false; // a sound card with a playback device
};

struct AudioOutputPick {
  bool tryDevice = false;  // open the mixer; otherwise use the null backend
  std::string reason;      // why not, one line; empty when tryDevice
};

// Reads SDL_AUDIODRIVER, PULSE_SERVER and XDG_RUNTIME_DIR through env and looks for playback
// devices (pcmC<card>D<device>p) in devSnd.
AudioEnvironment probeAudioEnvironment(const std::function<const char*(const char*)>& env,
                                       const std::filesystem::path& devSnd);
// The same for this process and /dev/snd.
AudioEnvironment probeAudioEnvironment();

// An explicit driver is the user's choice and always tried; otherwise a device is tried only
// where a sound server or a playback device exists.
AudioOutputPick pickAudioOutput(const AudioEnvironment& environment);

}  // namespace engine
