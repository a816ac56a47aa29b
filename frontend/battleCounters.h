#pragma once
// The battle HUD's counters: robots still standing, the time until the safe zone has closed (it
// shrinks without a break from the start of the match), and a short kill feed of the last few
// eliminations ("Widow destroyed Bolt"). They read the match and never change it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class showfps;

class battleCounters : public engine::Component {
 public:
  static constexpr size_t kFeedLines = 4;     // eliminations shown at most
  static constexpr double kFeedSeconds = 12;  // game seconds an elimination stays in the feed
  static constexpr int kRefreshFrames = 10;   // the texts are rewritten every this many frames
  static constexpr size_t kFeedLineChars = 64;  // room kept in a feed line for two names

  engine::Ref<engine::ui::Text> standing;
  engine::Ref<engine::ui::Text> zone;
  std::vector<engine::Ref<engine::ui::Text>> feed;  // newest first
  engine::Ref<showfps> fps;                          // the frame-rate counter, written on refresh

  void onFrame() override;
  // Rewrites the texts from the match as it stands.
  void refresh();

 private:
  int framesToRefresh_ = 0;
};

}  // namespace kestrune
