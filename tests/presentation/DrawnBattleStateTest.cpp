// The looks never reach the match: a seeded battle drawn in a real window (every mesh, effect,
// shadow, flash and the HUD, under Xvfb with the software rasteriser) keeps the same state hash,
// frame for frame, as the same battle played headless.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "content/StateHash.h"
#include "content/WindowRun.h"
#include "engine/render/GlTestSupport.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kestrune {
namespace {

std::vector<uint64_t> hashes(bool headless) {
  content::WindowRunOptions options;
  options.seed = 11;
  options.fixedFrameSeconds = 0.02f;
  options.pressStart = true;
  options.headless = headless;
  content::BattleWindow battle(options);
  EXPECT_EQ(battle.windowed(), !headless) << battle.fallbackReason();
  std::vector<uint64_t> out;
  // The drop-in, the countdown and the first fighting, with shots, hits and flashes.
  for (int frame = 1; frame <= 300; ++frame) {
    battle.frame(0.02f);
    if (frame % 50 == 0) out.push_back(content::stateHash(battle.world()));
  }
  return out;
}

class DrawnBattle : public engine::rendertest::GlTest {};

TEST_F(DrawnBattle, KeepsTheStateOfTheSameBattlePlayedHeadless) {
  requireDisplay();
  if (IsSkipped()) return;
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler noLeakCheck;  // the GL driver's own allocations
#endif
  const std::vector<uint64_t> drawn = hashes(false);
  const std::vector<uint64_t> headless = hashes(true);
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn, headless);
}

}  // namespace
}  // namespace kestrune
