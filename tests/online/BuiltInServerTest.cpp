/*
 * Runs the game's built-in server on a throwaway directory and talks to it through the fixture's
 * web client. One test makes an account, replaces the server with a second one on the same
 * directory and asks for that account again. The other puts a plain file where a directory is
 * needed and reads the error that comes back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "online/BuiltInServer.h"
#include "online/parseReplyInt.h"

namespace kestrune::onlinetest {
namespace {

struct TemporaryDirectory {
  // The process id and a random number keep tests running side by side out of each other's
  // directory.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("kestrune-builtin-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()()));
  TemporaryDirectory() { std::filesystem::create_directories(path); }
  ~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the process.
    std::filesystem::remove_all(path, ignored);
  }
};

class BuiltIn : public OnlineFixture {};

TEST_F(BuiltIn, ServesTheGameOnLoopbackWithItsFilesInTheDataDirectory) {
  // Declared before the server, so it is destroyed after it and the files outlive their user.
  TemporaryDirectory data;
  auto started = BuiltInServer::start(data.path / "game", 3);
  ASSERT_TRUE(started) << started.error();
  std::unique_ptr<BuiltInServer> server = std::move(started).value();
  EXPECT_GT(server->port(), 0);
  EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(server->port()) + "/");
  EXPECT_TRUE(std::filesystem::exists(data.path / "game" / "server.db"));
  EXPECT_TRUE(std::filesystem::is_directory(server->outboxDirectory()));

  // The loader scene copies this into mainnet as it is built, so it has to be set before boot().
  serverUrl = server->url();
  boot();
  std::vector<std::string> replies;
  mainnet::ins->Connect("getversion.php", {}, {}, [&](const std::string& r) { replies.push_back(r); }, false);
  mainnet::ins->Connect("makeid.php", {"doid"}, {"1"}, [&](const std::string& r) { replies.push_back(r); }, false);
  ASSERT_TRUE(framesUntil([&] { return replies.size() == 2; }));
  EXPECT_EQ(replies[0], "3");
  const engine::Result<int> id = parseReplyInt(replies[1]);
  ASSERT_TRUE(id);
  EXPECT_GT(*id, 0);

  // The account is kept in the data directory: a new server there still knows it.
  server.reset();
  auto restarted = BuiltInServer::start(data.path / "game", 3);
  ASSERT_TRUE(restarted) << restarted.error();
  server = std::move(restarted).value();
  // The loader scene is not built again here, so the living client gets the new server's address
  // directly.
  mainnet::ins->serverUrl = server->url();
  replies.clear();
  mainnet::ins->Connect("getinfo.php", {"myid"}, {std::to_string(*id)}, [&](const std::string& r) { replies.push_back(r); },
                        false);
  ASSERT_TRUE(framesUntil([&] { return !replies.empty(); }));
  // Nothing before the first slash is the unset username; five zero counts follow.
  EXPECT_EQ(replies[0], "/0/0/0/0/0");
}

TEST_F(BuiltIn, ADataDirectoryThatCannotBeMadeIsAClearError) {
  TemporaryDirectory data;
  const std::filesystem::path file = data.path / "not-a-directory";
  // The temporary stream closes at the end of this statement, leaving a regular file that cannot
  // hold the "game" subdirectory.
  std::ofstream(file) << "x";
  const auto started = BuiltInServer::start(file / "game");
  EXPECT_FALSE(started);
  const std::string& error = started.error();
  EXPECT_NE(error.find("built-in server"), std::string::npos) << error;
  EXPECT_NE(error.find(file.string()), std::string::npos) << "names the path: " << error;
}

}  // namespace
}  // namespace kestrune::onlinetest
