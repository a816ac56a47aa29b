// The game in a real window on a private X server, played as a player plays it: from the menu
// into a battle with the start button, walking with the keys and aiming with the right mouse
// button, then leaving the match. The replay the game kept in its data directory must verify
// headless in a fresh process, every stored state hash matching.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "content/Replay.h"
#include "engine/platform/VirtualDisplay.h"
#include "engine/prefs/Prefs.h"

namespace kestrune::content {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using kestrune::tests::TempDir;

bool onPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a command through the shell and returns its standard output.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The game as a child process; ended with SIGTERM (then SIGKILL) when it is still running.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, const fs::path& log) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* out = std::freopen(log.c_str(), "w", stdout);
      if (out) dup2(fileno(stdout), STDERR_FILENO);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~GameProcess() { stop(); }
  pid_t pid() const { return pid_; }
  bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Input to the game's window through the X server, as a person gives it.
class Player {
 public:
  explicit Player(std::string window) : window_(std::move(window)) {}
  void click(int x, int y, int button = 1) const {
    run("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
  }
  void holdKey(const char* key, std::chrono::milliseconds time) const {
    run(std::string("keydown --window ") + window_ + " " + key);
    std::this_thread::sleep_for(time);
    run(std::string("keyup --window ") + window_ + " " + key);
  }
  void holdRightButtonAt(int x, int y, std::chrono::milliseconds time) const {
    run("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " mousedown 3");
    std::this_thread::sleep_for(time);
    run("mouseup 3");
  }
  void key(const char* key) const { run(std::string("key --window ") + window_ + " " + key); }

 private:
  static void run(const std::string& args) { (void)std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }
  std::string window_;
};

// One player's session in a fresh data directory: the replays the game wrote. The waits are
// generous for a loaded machine, where the software rasteriser draws a few frames a second.
std::vector<fs::path> playOnce(const fs::path& data) {
  {
    // A returning player: the rules were read and the first-run tutorial is done.
    engine::Result<std::unique_ptr<engine::Prefs>> opened = engine::Prefs::open(data / "prefs.sqlite");
    if (!opened) return {};
    std::unique_ptr<engine::Prefs> prefs = std::move(opened).value();
    prefs->setInt("rulesAccepted", 1);
    prefs->setInt("tut", 1);
    prefs->save();
  }
  GameProcess game({KESTRUNE_GAME_BINARY, "--data-dir", data.string(), "--seed", "21"}, data / "game.log");
  std::string window;
  for (int i = 0; i < 300 && window.empty() && game.running(); ++i) {
    // A window that goes away between the listing and the look at it makes one try fail.
    const std::string found = output("xdotool search --onlyvisible --pid " + std::to_string(game.pid()) + " 2>/dev/null");
    window = found.substr(0, found.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(100ms);
  }
  if (window.empty()) return {};
  const Player player(window);
  std::this_thread::sleep_for(12s);  // the loader, then the menu
  player.click(640, 645);            // PLAY (once: a second press would load the battle twice)
  std::this_thread::sleep_for(15s);  // the loader builds the battle
  player.click(1130, 365);           // START
  std::this_thread::sleep_for(3s);
  player.click(1130, 365);           // again, in case the battle was still loading; else a tap
  std::this_thread::sleep_for(6s);   // the countdown
  player.holdKey("w", 3s);
  player.holdRightButtonAt(1000, 200, 3s);  // aims toward the upper right and fires
  player.holdKey("d", 2s);
  player.holdKey("a", 2s);
  player.holdRightButtonAt(300, 500, 2s);
  std::this_thread::sleep_for(30s);  // the match goes on: a few stored hashes' worth of frames
  player.key("Escape");              // pause
  std::this_thread::sleep_for(3s);
  player.click(640, 450);            // Leave match
  std::this_thread::sleep_for(3s);
  player.click(520, 432);            // Leave (a loss): the replay is written as the battle goes
  // (Had the player's robot fallen first, the result dialog is up and the replay written already.)
  const fs::path replays = data / "replays";
  std::vector<fs::path> files;
  for (int i = 0; i < 300 && files.empty(); ++i) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(replays, ec)) {
      if (item.path().extension() == kReplayExtension) files.push_back(item.path());
    }
    if (files.empty()) std::this_thread::sleep_for(100ms);
  }
  return files;
}

TEST(WindowReplay, AMatchPlayedFromTheMenuVerifiesHeadless) {
  if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
  engine::VirtualDisplay display(1280, 720);
  if (!display.running()) GTEST_SKIP() << "Xvfb cannot start: " << display.error();
  TempDir data;
  std::vector<fs::path> files = playOnce(data.path);
  if (files.empty()) {
    // A click that came before the game was ready: one more session, from the start.
    std::cerr << "no replay after the first session (its log: " << output("tail -n 20 '" + (data.path / "game.log").string() + "'")
              << "); playing again\n";
    fs::remove_all(data.path);
    fs::create_directories(data.path);
    files = playOnce(data.path);
  }
  ASSERT_EQ(files.size(), 1u) << "no replay in " << (data.path / "replays");

  const engine::Result<Replay> read = readReplayFile(files[0]);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->fromGame);
  EXPECT_NE(read->startFrame, 0) << "the start button was pressed";
  ASSERT_FALSE(read->hashes.empty()) << "the match ran " << read->frames.size() << " frames only";
  bool walked = false;
  bool aimed = false;
  for (const PlayerInput& frame : read->frames) {
    walked = walked || frame.move != glm::vec2(0.0f);
    aimed = aimed || frame.aim != glm::vec2(0.0f);
  }
  EXPECT_TRUE(walked) << "the keys reached the move stick";
  EXPECT_TRUE(aimed) << "the right mouse button reached the aim stick";

  const std::string verified = output(std::string(KESTRUNE_GAME_BINARY) + " --replay '" + files[0].string() + "' --headless 2>&1");
  EXPECT_NE(verified.find("replay verified: all " + std::to_string(read->hashes.size()) + " state hashes matched"),
            std::string::npos)
      << verified;
}

}  // namespace
}  // namespace kestrune::content
