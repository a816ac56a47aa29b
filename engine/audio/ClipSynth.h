#pragma once
// The game's sounds, synthesised in code: short, punchy and the same on every run (the noise is
// seeded). All mono at 22050 Hz.
#include "engine/audio/AudioClip.h"

namespace engine::clipsynth {

constexpr int sampleRate = 22050;  // Hz

AudioClipPtr shot();        // a dry gunshot: noise burst with a falling tone, 0.18 s
AudioClipPtr explosion();   // low rumbling noise with a slow decay, 0.9 s
AudioClipPtr pickUp();      // two rising notes, 0.22 s
AudioClipPtr capture();     // a rising three-note arpeggio, 0.45 s
// Seamless loops for the three ways robots move.
AudioClipPtr moveRobot();   // footsteps: thumps at 4 per second, 1 s
AudioClipPtr moveSpider();  // fast ticking legs, 1 s
AudioClipPtr moveTrak();    // a grinding engine hum, 1 s

}  // namespace engine::clipsynth
