/*
 * Tests the sound code from raw samples up to the choice of output device. Synthesized clips are
 * measured sample by sample. Sources are played in a World stepped by hand, where a clip's end
 * follows from game time, so those tests need no waiting. The mixer tests run a real backend on
 * SDL's dummy driver and therefore sleep and poll. Device choice is checked in two halves, probing
 * the machine and deciding from the result, with a temporary directory and a map in place of the
 * real device files and environment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioOutputPick.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace engine {
namespace {

TEST(ClipSynth, everyClipIsAudibleUnclippedAndTheSameOnEveryRun) {
  struct Case {
    const char* name;
    AudioClipPtr (*make)();
    float minLength, maxLength;  // seconds
    bool loops;
  };
  // The move clips have to last one second to within 10 ms: the loop and hold tests further down
  // count on that length.
  const std::vector<Case> cases{
      {"shot", clipsynth::shot, 0.1f, 0.3f, false},
      {"explosion", clipsynth::explosion, 0.5f, 1.5f, false},
      {"pickup", clipsynth::pickUp, 0.1f, 0.4f, false},
      {"capture", clipsynth::capture, 0.3f, 0.8f, false},
      {"move-robot", clipsynth::moveRobot, 0.99f, 1.01f, true},
      {"move-spider", clipsynth::moveSpider, 0.99f, 1.01f, true},
      {"move-trak", clipsynth::moveTrak, 0.99f, 1.01f, true},
  };
  for (const auto& c : cases) {
    const AudioClipPtr clip = c.make();
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->sampleRate(), clipsynth::sampleRate);
    EXPECT_GE(clip->length(), c.minLength) << c.name;
    EXPECT_LE(clip->length(), c.maxLength) << c.name;
    double energy = 0;
    int peak = 0;
    for (std::int16_t s : clip->samples()) {
      // A square can reach 32768 * 32768 = 2^30, so two loud samples would already overflow a
      // 32-bit sum; a double holds the whole clip.
      energy += double(s) * s;
      peak = std::max(peak, std::abs(int(s)));
    }
    const double rms = std::sqrt(energy / clip->samples().size());
    EXPECT_GT(rms, 1000.0) << c.name << " is too quiet";
    EXPECT_LE(peak, 32000) << c.name;
    // Fades at both ends: no click when it starts, stops or loops.
    EXPECT_LT(std::abs(clip->samples().front()), 200) << c.name;
    EXPECT_LT(std::abs(clip->samples().back()), 2000) << c.name;
    // Builds the clip a second time, which catches noise seeded from the clock or state carried
    // over from the first call.
    EXPECT_EQ(c.make()->samples(), clip->samples()) << c.name << " differs between runs";
  }
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so world has to stay declared above source,
  // which refers to a component inside it.
  AudioSourceTest() : source(world.createEntity("speaker").add<AudioSource>()) {}
  void frames(int n) { world.steps(n, 1.0f / 50.0f); }
  World world;
  AudioSource& source;
};

TEST_F(AudioSourceTest, headlessAClipPlaysForItsLengthOfGameTime) {
  source.clip = clipsynth::capture();  // 0.45 s
  EXPECT_FALSE(source.isPlaying());
  source.play();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(world.system<AudioSystem>()->backend().isNull());
  // The two checks straddle the 0.45 s length: still playing at 0.44 s, over at 0.46 s, which pins
  // the end to one 20 ms frame.
  frames(22);  // 0.44 s
  EXPECT_TRUE(source.isPlaying());
  frames(1);  // 0.46 s
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, loopsPlayUntilStoppedAndDisablingStops) {
  source.clip = clipsynth::moveTrak();
  source.loop = true;
  source.play();
  frames(200);  // 4 s of a 1 s clip
  EXPECT_TRUE(source.isPlaying());
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  source.play();
  source.entity().setActive(false);
  EXPECT_FALSE(source.isPlaying());
  source.play();  // inactive sources do not start
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, playingAgainRestartsAndNoClipPlaysNothing) {
  source.clip = clipsynth::shot();  // 0.18 s
  source.play();
  frames(5);  // 0.1 s
  source.play();
  frames(5);  // 0.2 s since the first start, 0.1 s since the second
  // Without the restart the 0.18 s clip would have ended by now.
  EXPECT_TRUE(source.isPlaying());
  source.clip = nullptr;
  // The second start still has about 0.08 s to run, so playing with no clip also ends the earlier
  // sound.
  source.play();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, timeScaleStretchesHeadlessPlayback) {
  world.time().setTimeScale(0.5f);
  source.clip = clipsynth::shot();  // 0.18 s of game time = 0.36 s of frames at half speed
  source.play();
  frames(15);  // 0.3 s of frames, 0.15 s of game time
  EXPECT_TRUE(source.isPlaying());
  // 19 frames are 0.38 s of frames and 0.19 s of game time, just past the clip's 0.18 s.
  frames(4);
  EXPECT_FALSE(source.isPlaying());
}

// The real mixer through SDL's dummy output driver, which consumes sound in real time.
Result<std::unique_ptr<AudioBackend>> openDummyMixer() {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // A later setenv may invalidate the pointer from getenv, so the value is copied. The pointer is
  // then just tested for null, which keeps an unset variable apart from one set to an empty
  // string.
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = openMixerBackend();
  // Restored whether or not the mixer opened, so other tests in this process find the variable as
  // it was.
  if (old) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  return opened;
}

TEST(MixerAudioBackend, playsStopsAndEndsOnADevice) {
  auto opened = openDummyMixer();
  if (!opened) GTEST_SKIP() << "no dummy audio driver: " << opened.error();
  std::unique_ptr<AudioBackend> mixer = std::move(opened).value();
  EXPECT_FALSE(mixer->isNull());
  const AudioVoice shot = mixer->play(clipsynth::shot(), 0.5f, false);
  // Voice 0 means that nothing started, and the checks below would then be about no sound at all,
  // hence the assert.
  ASSERT_NE(shot, 0u);
  EXPECT_TRUE(mixer->isPlaying(shot));
  const AudioVoice hum = mixer->play(clipsynth::moveTrak(), 0.4f, true);
  ASSERT_NE(hum, 0u);
  mixer->setVolume(hum, 0.2f);
  // The 0.18 s shot ends; the looping hum goes on until stopped.
  bool ended = false;
  for (int i = 0; i < 150 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = !mixer->isPlaying(shot);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(mixer->isPlaying(hum));
  mixer->stop(hum);
  EXPECT_FALSE(mixer->isPlaying(hum));
  EXPECT_FALSE(mixer->isPlaying(0));
}

// The pause screen holds what was playing; its own clicks still sound and end.
TEST(MixerAudioBackend, heldSoundsWaitWhileNewOnesPlay) {
  auto opened = openDummyMixer();
  if (!opened) GTEST_SKIP() << "no dummy audio driver: " << opened.error();
  std::unique_ptr<AudioBackend> mixer = std::move(opened).value();
  // Gives up after 300 * 10 ms = 3 s and returns false, so a stuck sound fails the test instead of
  // hanging it.
  auto waitUntilEnded = [&](AudioVoice voice) {
    for (int i = 0; i < 300; ++i) {
      if (!mixer->isPlaying(voice)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // A second-long sound, held at once: a busy machine cannot play it out before the hold.
  const AudioVoice hum = mixer->play(clipsynth::moveTrak(), 0.5f, false);
  ASSERT_NE(hum, 0u);
  // The hold covers the voices playing at this moment; the click started after it is not affected.
  mixer->holdPlaying(true);
  const AudioVoice click = mixer->play(clipsynth::shot(), 0.5f, false);
  ASSERT_NE(click, 0u);
  EXPECT_TRUE(waitUntilEnded(click)) << "a sound started while held plays";
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(mixer->isPlaying(hum)) << "a held sound waits";
  mixer->holdPlaying(false);
  EXPECT_TRUE(waitUntilEnded(hum)) << "a released sound plays to its end";
}

// Records what the world asks of its sounds.
class HoldRecordingBackend final : public AudioBackend {
 public:
  // The list belongs to the test, because the backend itself is handed over to the AudioSystem; it
  // has to outlive that system.
  explicit HoldRecordingBackend(std::vector<bool>& holds) : holds_(holds) {}
  bool isNull() const override { return true; }
  std::string name() const override { return "recording"; }
  AudioVoice play(const AudioClipPtr&, float, bool) override { return 0; }
  void stop(AudioVoice) override {}
  bool isPlaying(AudioVoice) const override { return false; }
  void setVolume(AudioVoice, float) override {}
  // Appends instead of keeping the last state, so a repeated call shows up as an extra entry.
  void holdPlaying(bool held) override { holds_.push_back(held); }

 private:
  std::vector<bool>& holds_;
};

TEST(AudioSystem, aPausedWorldHoldsItsSoundsOnceAndReleasesThemOnResume) {
  World world;
  std::vector<bool> holds;
  AudioSystem audio(world, std::make_unique<HoldRecordingBackend>(holds));
  audio.beginFrame();
  world.setPaused(true);
  audio.beginFrame();
  audio.beginFrame();
  world.setPaused(false);
  audio.beginFrame();
  audio.beginFrame();
  EXPECT_EQ(holds, (std::vector<bool>{true, false}));
  EXPECT_TRUE(audio.runsWhilePaused()) << "the resume must be seen in a paused frame's hooks";
}

TEST(AudioOutputPick, triesADeviceOnlyWhereTheUserOrTheMachineOffersOne) {
  struct Case {
    const char* what;
    AudioEnvironment environment;
    bool tryDevice;
  };
  const std::vector<Case> cases{
      {"a test display: nothing", {"", false, false}, false},
      {"a sound server", {"", true, false}, true},
      {"a sound card", {"", false, true}, true},
      {"the user's driver, even on a bare machine", {"dummy", false, false}, true},
  };
  for (const Case& c : cases) {
    const AudioOutputPick pick = pickAudioOutput(c.environment);
    EXPECT_EQ(pick.tryDevice, c.tryDevice) << c.what;
    EXPECT_EQ(pick.reason.empty(), c.tryDevice) << c.what << ": a reason exactly when no device is tried";
  }
}

TEST(AudioOutputPick, probeReadsTheDriverTheSoundServerSocketsAndPlaybackNodes) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("kestrune-audio-probe-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  const std::filesystem::path snd = root / "snd";
  const std::filesystem::path runtime = root / "run";
  std::filesystem::create_directories(snd);
  std::filesystem::create_directories(runtime / "pulse");
  std::map<std::string, std::string> vars;
  // Answers like getenv, with null for a variable that is not set. The pointer stays valid until
  // that map entry changes.
  auto env = [&vars](const char* name) -> const char* {
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
  // The files are plain ones, so the probe has to go by name and presence, not by the kind of
  // file.
  auto touch = [](const std::filesystem::path& p) { std::ofstream(p).put('x'); };

  AudioEnvironment found = probeAudioEnvironment(env, snd);
  EXPECT_TRUE(found.driverOverride.empty());
  EXPECT_FALSE(found.soundServer);
  EXPECT_FALSE(found.playbackDevice);

  touch(snd / "controlC0");
  touch(snd / "pcmC0D0c");  // a microphone only
  EXPECT_FALSE(probeAudioEnvironment(env, snd).playbackDevice);
  // ALSA names playback nodes with a trailing p and capture nodes with c.
  touch(snd / "pcmC0D0p");
  EXPECT_TRUE(probeAudioEnvironment(env, snd).playbackDevice);
  EXPECT_FALSE(probeAudioEnvironment(env, root / "missing").playbackDevice) << "no device directory at all";

  vars["XDG_RUNTIME_DIR"] = runtime.string();
  EXPECT_FALSE(probeAudioEnvironment(env, snd).soundServer) << "a runtime directory without a socket";
  touch(runtime / "pulse" / "native");
  EXPECT_TRUE(probeAudioEnvironment(env, snd).soundServer);
  // Removed so that the next check can succeed on the PipeWire socket alone.
  std::filesystem::remove(runtime / "pulse" / "native");
  touch(runtime / "pipewire-0");
  EXPECT_TRUE(probeAudioEnvironment(env, snd).soundServer);
  // The PipeWire file is still there, so the directory is taken out of the environment to leave
  // PULSE_SERVER as the single hint.
  vars.erase("XDG_RUNTIME_DIR");
  vars["PULSE_SERVER"] = "unix:/elsewhere";
  EXPECT_TRUE(probeAudioEnvironment(env, snd).soundServer);

  vars["SDL_AUDIODRIVER"] = "dummy";
  EXPECT_EQ(probeAudioEnvironment(env, snd).driverOverride, "dummy");
  std::filesystem::remove_all(root);
}

TEST(AudioSystem, aWindowWithoutSoundGetsTheNullBackendAndOneLineSayingSo) {
  World world;
  log::Capture capture;
  // false asks for a system with sound, and the empty environment offers neither driver, server
  // nor card.
  auto system = AudioSystem::create(world, false, AudioEnvironment{});
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->backend().isNull());
  EXPECT_EQ(capture.count("audio: no sound server and no sound card, sound is off"), 1u);

  log::Capture quiet;
  auto headless = AudioSystem::create(world, true, AudioEnvironment{});
  EXPECT_TRUE(headless->backend().isNull());
  EXPECT_EQ(quiet.lines().size(), 0u) << "headless asked for no sound: nothing to report";
}

}  // namespace
}  // namespace engine
