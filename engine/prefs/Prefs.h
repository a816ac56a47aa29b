#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/util/Result.h"

namespace engine {

// The persistent preferences store: int, float and string values by key, in one SQLite file.
// Every set is its own durable transaction, so a crash never leaves a half-written store; values
// are also kept in memory for reads. A set that the file refuses (a full disk) is logged once and
// the value still serves this session: settings screens write on every change and should not
// each decide what a lost write means.
class Prefs {
 public:
  // A store that lives as long as the object, for tests and for when no file can be written.
  static std::unique_ptr<Prefs> inMemory();
  // Opens or creates the store at file, creating its directories. A file that is not a readable
  // store is moved aside to "<name>.unreadable-<YYYYMMDD-HHMMSS>" (with its -wal and -shm) and a
  // fresh store starts (logged as a warning). Fails when the file cannot be written at all; the
  // caller decides whether an in-memory store will do.
  static Result<std::unique_ptr<Prefs>> open(const std::filesystem::path& file);

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Each getter returns fallback when the key is absent or holds another type.
  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = "") const;

  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Writes are durable once a set returns; save() folds the write-ahead log into the main file.
  void save();

  // The store's file; empty for an in-memory store.
  const std::filesystem::path& file() const { return file_; }

  // Runs the database's own consistency check; true when it reports no problem.
  bool integrityOk() const;

 private:
  struct Database;
  using Value = std::variant<int, float, std::string>;

  Prefs();
  void write(std::string_view key, Value value);

  std::filesystem::path file_;
  std::unique_ptr<Database> db_;
  std::unordered_map<std::string, Value> cache_;
};

}  // namespace engine
