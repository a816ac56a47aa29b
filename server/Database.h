#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrune::server {

// One prepared statement. Values only ever reach SQL through bind(), never by pasting text.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  // Borrows a cached statement: on destruction it is reset (ending its read) instead of freed.
  explicit Statement(sqlite3_stmt* cached);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return statement_ != nullptr; }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindBlob(int index, const std::vector<std::uint8_t>& blob);

  enum class Step { row, done, error };
  // Steps once; an invalid statement or a failed bind reports error.
  Step step();
  // Runs to completion; true when it finished without error.
  bool run();

  std::int64_t columnInt(int index) const;
  std::string columnText(int index) const;  // "" for NULL
  bool columnIsNull(int index) const;
  std::vector<std::uint8_t> columnBlob(int index) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool borrowed_ = false;
  bool bindFailed_ = false;
};

// Prepared statements of one connection by their SQL text, kept for the connection's life.
using StatementCache = std::unordered_map<std::string, sqlite3_stmt*>;

// A connection handed to a read or write callback.
class Connection {
 public:
  Connection(sqlite3* db, StatementCache* cache) : db_(db), cache_(cache) {}
  // The statement for sql, prepared once per connection and reused. The same SQL must not be
  // prepared again while an earlier Statement for it is still alive on this connection.
  Statement prepare(std::string_view sql);
  // Rows changed by the last INSERT/UPDATE/DELETE.
  int changes() const;
  bool execute(std::string_view sql);  // for fixed SQL only (pragmas, BEGIN, schema)

 private:
  sqlite3* db_;
  StatementCache* cache_;
};

// The SQLite file: WAL, synchronous=FULL, versioned schema. All writes go through one connection
// in BEGIN IMMEDIATE transactions (so they are serialised and never deadlock on lock upgrade);
// reads use a small pool of other connections and run as single autocommit statements, so no read
// transaction outlives one request.
class Database {
 public:
  [[nodiscard]] static std::unique_ptr<Database> open(const std::string& path, std::size_t readers,
                                                      std::string& error);
  ~Database();

  // Runs body in one write transaction; commits when it returns true, rolls back otherwise.
  // Returns false when the transaction could not be begun or committed.
  [[nodiscard]] bool write(const std::function<bool(Connection&)>& body);
  // Runs body on a reader connection; false when the body reported a failure.
  [[nodiscard]] bool read(const std::function<bool(Connection&)>& body);

  // The result of PRAGMA integrity_check ("ok" for a sound file).
  std::string integrityCheck();
  int schemaVersion();

 private:
  Database() = default;
  bool migrate(std::string& error);

  struct Handle {
    sqlite3* db = nullptr;
    StatementCache cache;
  };
  static void close(Handle& handle);

  Handle writer_;
  std::mutex writerMutex_;
  std::vector<std::unique_ptr<Handle>> readers_;
  std::vector<Handle*> idleReaders_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
};

}  // namespace kestrune::server
