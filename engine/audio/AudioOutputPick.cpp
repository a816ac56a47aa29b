/*
 * Collects what the machine offers for sound into a plain struct, then decides from that struct
 * alone whether opening a device is worth a try. The probe does all the reading of variables and
 * directories, so the decision itself can be tested with made-up values. No device is opened here.
 */
#include "engine/audio/AudioOutputPick.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

bool pathExists(const std::filesystem::path& path) {
  std::error_code error;
  // With an error code the check doesn't throw; a path that can't be examined counts as absent.
  return std::filesystem::exists(path, error);
}

bool hasPlaybackDevice(const std::filesystem::path& devSnd) {
  std::error_code error;
  std::filesystem::directory_iterator it(devSnd, error);
  // A machine without the directory ends here.
  if (error) return false;
  for (const auto& entry : it) {
    // For example, pcmC0D0p counts, while pcmC0D0c and controlC0 don't.
    const std::string name = entry.path().filename().string();
    // ALSA's PCM nodes are pcmC<card>D<device>p for playback and ...c for capture.
    if (name.size() > 4 && name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

}  // namespace

AudioEnvironment probeAudioEnvironment(const std::function<const char*(const char*)>& env,
                                       const std::filesystem::path& devSnd) {
  AudioEnvironment found;
  // Set but empty ends up the same as unset, because the pick only tests for an empty string.
  if (const char* driver = env("SDL_AUDIODRIVER")) found.driverOverride = driver;
  if (const char* server = env("PULSE_SERVER"); server && *server) found.soundServer = true;
  if (const char* runtime = env("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path dir(runtime);
    if (pathExists(dir / "pulse" / "native") || pathExists(dir / "pipewire-0")) found.soundServer = true;
  }
  found.playbackDevice = hasPlaybackDevice(devSnd);
  return found;
}

AudioEnvironment probeAudioEnvironment() {
  return probeAudioEnvironment([](const char* name) { return std::getenv(name); }, "/dev/snd");
}

AudioOutputPick pickAudioOutput(const AudioEnvironment& environment) {
  if (!environment.driverOverride.empty()) return {true, ""};
  if (environment.soundServer || environment.playbackDevice) return {true, ""};
  return {false, "no sound server and no sound card"};
}

}  // namespace engine
