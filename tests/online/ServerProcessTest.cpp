/*
 * Runs the game's client against a server in a separate process, with its files in a fresh
 * temporary directory. The test checks connectivity, has an id made, asks for the details of that
 * id and finally requires exit status 0 after SIGTERM.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "OnlineFixture.h"
#include "ServerProcess.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "online/parseReplyInt.h"

namespace kestrune::onlinetest {
namespace {

class SeparateServer : public OnlineFixture {};

TEST_F(SeparateServer, TheGameTalksToAKestruneServerProcess) {
  // The pid and a random number keep parallel and repeated runs out of each other's database.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("kestrune-process-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  {
    // The inner scope ends the server before its directory is removed.
    ServerProcess server(dir);
    ASSERT_FALSE(server.url().empty()) << "the server printed no address";
    serverUrl = server.url();
    boot();
    std::vector<std::string> replies;
    mainnet::ins->Connect("checknet.php", {}, {}, [&](const std::string& r) { replies.push_back(r); }, false);
    mainnet::ins->Connect("makeid.php", {"doid"}, {"1"}, [&](const std::string& r) { replies.push_back(r); }, false);
    ASSERT_TRUE(framesUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[0], "ok");
    const engine::Result<int> id = parseReplyInt(replies[1]);
    ASSERT_TRUE(id);
    EXPECT_GT(*id, 0);
    // The next callback fills the same vector, so index 0 must be free for its reply.
    replies.clear();
    mainnet::ins->Connect("getinfo.php", {"myid"}, {std::to_string(*id)}, [&](const std::string& r) { replies.push_back(r); },
                          false);
    ASSERT_TRUE(framesUntil([&] { return !replies.empty(); }));
    // An id just made has an empty first field and five zeros.
    EXPECT_EQ(replies[0], "/0/0/0/0/0");
    EXPECT_EQ(server.stop(), 0) << "SIGTERM stops the server gracefully";
  }
  // With an error_code, remove_all reports a failed clean-up instead of throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace kestrune::onlinetest
