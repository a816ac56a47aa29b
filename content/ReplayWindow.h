#pragma once
// A replay played in the game's window: the recorded battle stepped from its seed with the
// recorded input, under controls of its own that never reach the battle. Space pauses, Up and
// Down change the speed (0.5x, 1x, 2x, 4x), Left and Right seek 10 s (back by playing again from
// the start at full speed), Tab switches between the follow camera and a free one moved with
// WASD, Escape ends the replay. Every stored state hash the playback passes is checked.
#include <iosfwd>
#include <string>

#include "content/Replay.h"

namespace engine {
class World;
namespace ui {
class Text;
}
}  // namespace engine

namespace kestrune::content {

struct ReplayWindowOptions {
  int fromFrame = 0;           // the playback starts here (skipped to at full speed); 0: the start
  int toFrame = 0;             // and ends after this frame; 0: the recording's end
  std::string followRobot;     // the follow camera is on this robot (the killcam's attacker); empty: the player's
  bool headless = false;       // never open a window (tests)
  int width = 1280;
  int height = 720;
};

// The frame the player's robot fell and the name of the robot that destroyed it, found by playing
// the replay headless; frame 0 when the player's robot never fell.
struct PlayerFall {
  int frame = 0;
  std::string attacker;
};
PlayerFall findPlayerFall(const Replay& replay);

inline constexpr double kKillcamSeconds = 8;
// The last kKillcamSeconds before the fall, the camera on the robot that destroyed the player's.
ReplayWindowOptions killcamOf(const Replay& replay, const PlayerFall& fall);

// The replay's own controls over its battle, on a canvas above the battle's: a strip at the top
// with the status line (returned, filled each frame by the playback) and the keys under it.
engine::ui::Text& buildReplayControls(engine::World& world);

// Plays the replay; the summary line goes to out, errors to err. Returns the exit status: 0, or 1
// when a passed state hash did not match.
int runReplayWindow(const Replay& replay, const ReplayWindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestrune::content
