/*
 * Exercises the key-value store in memory, on disk, and through a World that has to do without its
 * file. The disk tests share a fixture that gives each one its own directory and opens the store
 * at one fixed path beneath it. An empty file() is how a test tells a memory store from one on
 * disk. Damage, missing permissions and a killed writer are produced with real files and a real
 * child process, so the tests need a POSIX system.
 */
#include "engine/prefs/Prefs.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;

// A fresh directory per test, removed afterwards.
class PrefsFile : public testing::Test {
 protected:
  // The process id and test name keep parallel runs apart, and the removal clears what an earlier
  // run with the same id may have left. The data directory is not created here, so tests that
  // place files there themselves must create it first.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrune-prefs-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    engine::log::toStderr(false);
  }
  // The error_code overloads put a failure in ec, which is ignored, so cleaning up cannot throw.
  void TearDown() override {
    engine::log::toStderr(true);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / "data" / "prefs.db"; }

  // Searching with rfind from position 0 can only match at the start of the name, which makes it a
  // prefix test.
  std::vector<fs::path> entriesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

  static std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The store at file(), which every test but the failing ones expects to open.
  std::unique_ptr<Prefs> openStore() const {
    engine::Result<std::unique_ptr<Prefs>> opened = Prefs::open(file());
    EXPECT_TRUE(opened) << opened.error();
    // After a failed open the test goes on with a memory store instead of a null pointer.
    // Comparing file() with the expected path shows which of the two it got.
    return opened ? std::move(opened).value() : Prefs::inMemory();
  }

  fs::path dir_;
};

TEST(Prefs, InMemoryTypesAndFallbacks) {
  auto prefs = Prefs::inMemory();
  EXPECT_TRUE(prefs->file().empty());
  EXPECT_FALSE(prefs->hasKey("myid"));
  EXPECT_EQ(prefs->getInt("myid", 9), 9);
  prefs->setInt("myid", 1234);
  prefs->setString("playerName", "Rusty");
  prefs->setFloat("volume", 0.75f);
  EXPECT_EQ(prefs->getInt("myid"), 1234);
  EXPECT_EQ(prefs->getString("playerName", "Player"), "Rusty");
  EXPECT_EQ(prefs->getFloat("volume"), 0.75f);
  // Another type under the key reads as absent.
  EXPECT_EQ(prefs->getInt("playerName", -1), -1);
  EXPECT_EQ(prefs->getString("myid", "none"), "none");
  // The stored 1234 is not converted to 1234.0f; the fallback comes back.
  EXPECT_EQ(prefs->getFloat("myid", 2.0f), 2.0f);
  // A set replaces the type as well.
  prefs->setString("myid", "text");
  EXPECT_EQ(prefs->getInt("myid", -1), -1);
  EXPECT_EQ(prefs->getString("myid"), "text");
}

TEST(Prefs, DeleteKeyAndDeleteAll) {
  auto prefs = Prefs::inMemory();
  prefs->setInt("tut", 1);
  prefs->setInt("rated", 1);
  prefs->deleteKey("tut");
  EXPECT_FALSE(prefs->hasKey("tut"));
  EXPECT_TRUE(prefs->hasKey("rated"));
  // Deleting an absent key must be harmless.
  prefs->deleteKey("never there");
  prefs->deleteAll();
  EXPECT_FALSE(prefs->hasKey("rated"));
}

TEST_F(PrefsFile, ValuesSurviveReopen) {
  {
    // This store is closed by the end of the block without a save(), so the values must reach the
    // disk without one.
    auto prefs = openStore();
    EXPECT_EQ(prefs->file(), file());
    prefs->setInt("myid", 77);
    prefs->setInt("loged", 1);
    // Quotes, a semicolon and a comment mark would break a statement pasted together from text;
    // the value must come back character for character.
    prefs->setString("username", "it's \"quoted\"; DROP TABLE prefs; --");
    prefs->setFloat("zoom", -1.5f);
    prefs->setInt("tut", 1);
    prefs->deleteKey("tut");
    // The empty string is a key like any other.
    prefs->setString("", "empty key");
  }
  auto prefs = openStore();
  EXPECT_EQ(prefs->getInt("myid"), 77);
  EXPECT_TRUE(prefs->hasKey("loged"));
  EXPECT_EQ(prefs->getString("username"), "it's \"quoted\"; DROP TABLE prefs; --");
  EXPECT_EQ(prefs->getFloat("zoom"), -1.5f);
  EXPECT_FALSE(prefs->hasKey("tut"));
  EXPECT_EQ(prefs->getString(""), "empty key");
  EXPECT_TRUE(prefs->integrityOk());
  prefs->deleteAll();
  prefs->save();
  // The first store is still open here, so the second one must see the deletion through the file.
  EXPECT_FALSE(openStore()->hasKey("myid"));
}

TEST_F(PrefsFile, StoreFilesAreReadableByTheOwnerOnly) {
  auto prefs = openStore();
  prefs->setString("deviceSecret", "0123456789abcdef");
  namespace fs = std::filesystem;
  // The store has to stay open during the loop, because the log beside the main file is expected
  // to exist. The empty suffix stands for the main file itself.
  for (const char* companion : {"", "-wal"}) {
    const fs::path path = file().string() + companion;
    ASSERT_TRUE(fs::exists(path)) << path;
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(path).permissions() & others, fs::perms::none) << path;
  }
}

TEST_F(PrefsFile, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
  // Two kinds of damage: not a database at all, and a real store whose pages were overwritten.
  for (const bool garbage : {true, false}) {
    SCOPED_TRACE(garbage ? "not a database" : "damaged pages");
    // Both rounds use the same directory, so the second must not find the files moved aside in the
    // first.
    fs::remove_all(dir_);
    fs::create_directories(file().parent_path());
    std::string original;
    if (garbage) {
      original = "this is not a preferences store";
      std::ofstream(file(), std::ios::binary) << original;
      std::ofstream(file().string() + "-wal", std::ios::binary) << "stale log";
    } else {
      {
        auto prefs = openStore();
        // 300 values of 200 characters are 60,000 bytes, well over the 12,288 that the first three
        // pages hold, so both offsets damaged below lie inside the file.
        for (int i = 0; i < 300; ++i) prefs->setString("key" + std::to_string(i), std::string(200, 'x'));
        prefs->save();
      }
      std::fstream damage(file(), std::ios::binary | std::ios::in | std::ios::out);
      // Overwrite the page headers of two table pages (pages are 4096 bytes).
      const std::string junk(64, '\xff');
      // The first page stays intact, so the file still starts like a real store and the damage is
      // only found further in.
      for (const std::streamoff page : {4096, 8192}) {
        damage.seekp(page);
        damage.write(junk.data(), static_cast<std::streamsize>(junk.size()));
      }
      // Closing flushes the junk to disk; the copy read next must hold the damaged bytes, as those
      // are what the moved file is compared with.
      damage.close();
      original = readAll(file());
    }

    engine::log::Capture capture;
    auto prefs = openStore();
    EXPECT_EQ(prefs->file(), file());  // a fresh file store, not the in-memory fallback
    const auto aside = entriesStartingWith("prefs.db.unreadable-");
    std::vector<fs::path> mains;
    for (const auto& p : aside) {
      // Companion files are moved under the same prefix, so they are filtered out to count the
      // main files alone.
      if (p.string().find("-wal") == std::string::npos && p.string().find("-shm") == std::string::npos) mains.push_back(p);
    }
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(readAll(mains[0]), original);  // moved, never deleted or changed
    if (garbage) {
      EXPECT_EQ(readAll(mains[0].string() + "-wal"), "stale log");
    }
    EXPECT_EQ(capture.count("moved to " + mains[0].string()), 1u);

    prefs->setInt("myid", 5);
    prefs.reset();
    auto reopened = openStore();
    EXPECT_EQ(reopened->getInt("myid"), 5);
    EXPECT_TRUE(reopened->integrityOk());
  }
}

TEST_F(PrefsFile, UnwritableLocationFailsToOpenAndTheWorldFallsBackToMemory) {
  // The parent "directory" is a regular file: no user, root included, can create the store there.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "data") << "a file";
  const engine::Result<std::unique_ptr<Prefs>> opened = Prefs::open(file());
  ASSERT_FALSE(opened);
  // The message must name the file that could not be opened.
  EXPECT_NE(opened.error().find(file().string()), std::string::npos) << opened.error();
  engine::log::Capture capture;
  engine::World world(engine::WorldOptions{.prefsFile = file()});
  EXPECT_TRUE(world.prefs().file().empty());
  EXPECT_TRUE(capture.contains("kept in memory"));
  world.prefs().setInt("myid", 3);  // the game keeps running
  EXPECT_EQ(world.prefs().getInt("myid"), 3);
}

TEST_F(PrefsFile, ReadOnlyDirectoryFailsToOpenAndTheWorldFallsBackToMemory) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which ignores directory permissions";
  fs::create_directories(file().parent_path());
  // Read and execute without write lets the owner list and enter the directory but create nothing
  // in it.
  fs::permissions(file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(Prefs::open(file()));
  engine::log::Capture capture;
  engine::World world(engine::WorldOptions{.prefsFile = file()});
  EXPECT_TRUE(world.prefs().file().empty());
  EXPECT_TRUE(capture.contains("kept in memory"));
  world.prefs().setString("playerName", "Bolt");
  EXPECT_EQ(world.prefs().getString("playerName"), "Bolt");
}

// A child process writes numbered keys and reports each number through a pipe once both of its
// writes have returned. The parent kills it without warning, then expects every reported number to
// be in the store.
TEST_F(PrefsFile, KilledWriterLeavesAnIntactStoreWithEveryFinishedWrite) {
  fs::create_directories(file().parent_path());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    auto prefs = openStore();
    // Bounded, in case the parent never kills it.
    for (int i = 0; i < 200000; ++i) {
      prefs->setInt("k" + std::to_string(i), i);
      prefs->setInt("last", i);
      // The report comes after both sets, so a number in the pipe stands for finished writes. The
      // child leaves through _exit, which skips the fixture's TearDown and with it the removal of
      // the directory the parent still needs.
      if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(2);
    }
    _exit(0);
  }
  // While the parent held a write end of its own, the last reads would wait forever instead of
  // seeing the end of the pipe.
  close(pipeFds[1]);
  // Let it write for a while, then kill it in the middle of whatever it is doing.
  int last = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until) {
    int value;
    if (read(pipeFds[0], &value, sizeof value) != sizeof value) break;
    last = value;
  }
  kill(child, SIGKILL);
  int status = 0;
  // Waiting makes sure the writer is gone before the store is opened again.
  waitpid(child, &status, 0);
  // Numbers still buffered in the pipe outlive the child and count as finished too, so they are
  // read until the pipe ends.
  int value;
  while (read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;  // reported before death
  close(pipeFds[0]);
  ASSERT_GE(last, 0) << "the writer reported no finished write";

  auto prefs = openStore();
  ASSERT_EQ(prefs->file(), file());
  EXPECT_TRUE(prefs->integrityOk());
  // The store may be ahead of the pipe: killed between setting 501 and reporting it, the child
  // leaves 501 in the store and 500 as the last report.
  EXPECT_GE(prefs->getInt("last", -1), last);
  for (int i = 0; i <= last; ++i) ASSERT_EQ(prefs->getInt("k" + std::to_string(i), -1), i) << "key k" << i;
}

}  // namespace
