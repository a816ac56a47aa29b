#pragma once
// A replay played in the game's window: the recorded battle stepped from its seed with the
// recorded input, under controls of its own that never reach the battle. Space pauses, Up and
// Down change the speed (0.5x, 1x, 2x, 4x), Left and Right seek 10 s (back by playing again from
// the start at full speed; a long seek keeps drawing and shows its progress, and further presses
// move the frame sought), Tab switches between the follow camera and a free one moved with
// WASD, Escape ends the replay. Every stored state hash the playback passes is checked; where one
// does not match, the playback stops there and says so. `--replay FILE` plays in a window of its
// own; the game's screens (the result dialog, the replay list) ask their window to play one.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "content/Replay.h"

namespace engine {
class RenderDevice;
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
  // The playback closes by itself after its last frame (the killcam, and every playback the game
  // starts from one of its screens); otherwise it waits there for Escape.
  bool endsByItself = false;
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

// What one playback came to.
struct ReplayPlayed {
  int frames = 0;           // recorded frames played
  int hashesChecked = 0;
  // Where the match parted from the recording; empty when every hash passed matched. The
  // playback stops there and says so: what would follow is another match.
  std::string mismatch;
  bool quit = false;        // the window was closed
};

// Plays the replay in the window of `device`, which may be the game's own: the process-wide
// handles of the game's scene (its battle's rules and log, its dialogs, its recorder, ...) are
// given back afterwards, so the world that waited meanwhile carries on as it was.
ReplayPlayed playReplayOn(const std::shared_ptr<engine::RenderDevice>& device, const Replay& replay,
                          const ReplayWindowOptions& options);

// Plays the replay in a window of its own; the summary line goes to out, errors to err. Returns
// the exit status: 0, or 1 when a passed state hash did not match.
int runReplayWindow(const Replay& replay, const ReplayWindowOptions& options, std::ostream& out, std::ostream& err);

// A replay one of the game's screens asks to see: the game's window plays it between two of its
// own frames, and the screen is back as it was when the playback ends.
struct ReplayRequest {
  Replay replay;
  ReplayWindowOptions options;
};
void requestReplay(ReplayRequest request);
// The pending request, taken (none after it).
std::optional<ReplayRequest> takeReplayRequest();
bool replayRequested();

}  // namespace kestrune::content
