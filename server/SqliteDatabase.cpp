#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "server/Database.h"

namespace kestrune::server {
namespace {

// Each entry moves the schema from version i to i + 1; entries are never edited once released,
// only appended to, so every database can be brought up to date from any earlier version. The
// PostgreSQL backend keeps a list of the same length with the same meaning per version.
constexpr std::array<std::string_view, 3> migrations = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  username TEXT UNIQUE COLLATE NOCASE,
  email TEXT UNIQUE,
  experience INTEGER NOT NULL DEFAULT 0,
  wins INTEGER NOT NULL DEFAULT 0,
  kills INTEGER NOT NULL DEFAULT 0,
  damage_hundredths INTEGER NOT NULL DEFAULT 0,
  games_played INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
) STRICT;
CREATE TABLE device_secrets (
  secret_hash BLOB PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  created_at INTEGER NOT NULL
) STRICT;
CREATE TABLE email_codes (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  email TEXT NOT NULL,
  code_mac BLOB NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, email)
) STRICT;
CREATE TABLE code_sends (
  sent_at INTEGER NOT NULL,
  email TEXT NOT NULL,
  account_id INTEGER NOT NULL,
  client TEXT NOT NULL
) STRICT;
CREATE INDEX code_sends_by_email ON code_sends(email, sent_at);
CREATE INDEX code_sends_by_account ON code_sends(account_id, sent_at);
CREATE INDEX code_sends_by_client ON code_sends(client, sent_at);
)sql",
    R"sql(
CREATE TABLE match_reports (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  report_id TEXT NOT NULL,
  received_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, report_id)
) STRICT, WITHOUT ROWID;
)sql",
    R"sql(
ALTER TABLE accounts ADD COLUMN report_allowance_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE code_sends ADD COLUMN nonce INTEGER NOT NULL DEFAULT 0;
CREATE INDEX code_sends_by_nonce ON code_sends(nonce);
)sql",
};

constexpr int busyTimeoutMilliseconds = 10000;

// The cause of a failed call in words an operator can act on, with SQLite's own text after it.
std::string describe(sqlite3* db, int rc) {
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const char* cause = nullptr;
  switch (rc & 0xff) {
    case SQLITE_FULL: cause = "the disk is full"; break;
    case SQLITE_READONLY: cause = "the file or its file system is read-only"; break;
    case SQLITE_NOTADB: cause = "the file is not a SQLite database"; break;
    case SQLITE_CORRUPT: cause = "the file is corrupted"; break;
    case SQLITE_CANTOPEN: cause = "the file cannot be opened"; break;
    case SQLITE_IOERR: cause = "an input/output error"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: cause = "another process holds it locked"; break;
    case SQLITE_PERM:
    case SQLITE_AUTH: cause = "permission denied"; break;
    case SQLITE_NOMEM: cause = "out of memory"; break;
    default: break;
  }
  std::string text = cause ? std::string(cause) + " (" + detail + ")" : std::string(detail);
  return text;
}

// Why path (or the folder that must hold its journal files) cannot be written, if it cannot.
std::optional<std::string> notWritable(const std::string& path) {
  std::filesystem::path file(path);
  std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  auto readOnlyFileSystem = [](const std::filesystem::path& p) {
    struct statvfs info {};
    return ::statvfs(p.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
  };
  if (::access(folder.c_str(), F_OK) != 0) return "its folder " + folder.string() + " does not exist";
  if (readOnlyFileSystem(folder)) return std::string("it is on a read-only file system");
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    return std::string("the file is read-only (no write permission)");
  }
  // WAL keeps two files beside the database, so the folder must take new files too.
  if (::access(folder.c_str(), W_OK) != 0) {
    return "its folder " + folder.string() + " is not writable (the journal files live there)";
  }
  return std::nullopt;
}

class SqliteStatement : public Statement::Backend {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* statement, bool borrowed)
      : db_(db), statement_(statement), borrowed_(borrowed) {}
  ~SqliteStatement() override {
    if (borrowed_) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    } else {
      sqlite3_finalize(statement_);
    }
  }
  bool bind(int index, std::int64_t value) override {
    return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
  }
  bool bind(int index, std::string_view text) override {
    return sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool bindBlob(int index, const std::vector<std::uint8_t>& blob) override {
    return sqlite3_bind_blob(statement_, index, blob.data(), static_cast<int>(blob.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
  }
  Statement::Step step() override {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return Statement::Step::row;
    if (rc == SQLITE_DONE) return Statement::Step::done;
    Database::noteError(describe(db_, rc));
    return Statement::Step::error;
  }
  std::int64_t columnInt(int index) const override {
    return sqlite3_column_int64(statement_, index);
  }
  std::string columnText(int index) const override {
    const unsigned char* text = sqlite3_column_text(statement_, index);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
  }
  bool columnIsNull(int index) const override {
    return sqlite3_column_type(statement_, index) == SQLITE_NULL;
  }
  std::vector<std::uint8_t> columnBlob(int index) const override {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
    int size = sqlite3_column_bytes(statement_, index);
    if (!data || size <= 0) return {};
    return std::vector<std::uint8_t>(data, data + size);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_;
  bool borrowed_;
};

// Prepared statements of one connection by their SQL text, kept for the connection's life.
using StatementCache = std::unordered_map<std::string, sqlite3_stmt*>;

class SqliteConnection : public Connection {
 public:
  SqliteConnection(sqlite3* db, StatementCache* cache) : db_(db), cache_(cache) {}
  Statement prepare(std::string_view sql) override {
    std::string key(sql);
    if (cache_) {
      auto found = cache_->find(key);
      if (found != cache_->end()) {
        return Statement(std::make_unique<SqliteStatement>(db_, found->second, true));
      }
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                                cache_ ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    if (rc != SQLITE_OK) {
      Database::noteError(describe(db_, rc));
      sqlite3_finalize(statement);
      return Statement(nullptr);  // reports the error on use, like any invalid statement
    }
    if (!cache_) return Statement(std::make_unique<SqliteStatement>(db_, statement, false));
    cache_->emplace(std::move(key), statement);
    return Statement(std::make_unique<SqliteStatement>(db_, statement, true));
  }
  int changes() const override { return sqlite3_changes(db_); }
  bool execute(std::string_view sql) override {
    std::string text(sql);
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Database::noteError(describe(db_, rc));
    return rc == SQLITE_OK;
  }

 private:
  sqlite3* db_;
  StatementCache* cache_;
};

struct Handle {
  sqlite3* db = nullptr;
  StatementCache cache;
};

void close(Handle& handle) {
  for (auto& [sql, statement] : handle.cache) sqlite3_finalize(statement);
  handle.cache.clear();
  sqlite3_close_v2(handle.db);
  handle.db = nullptr;
}

sqlite3* openConnection(const std::string& path, bool readOnly, std::string& error) {
  sqlite3* db = nullptr;
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
              SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open database " + path + ": " + describe(db, rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}
  ~SqliteDatabase() override {
    for (auto& reader : readers_) close(*reader);
    close(writer_);
  }

  bool open(std::size_t readers, std::string& error) {
    if (auto why = notWritable(path_)) {
      error = "database " + path_ + " cannot be written: " + *why;
      return false;
    }
    writer_.db = openConnection(path_, false, error);
    if (!writer_.db) return false;
    if (sqlite3_db_readonly(writer_.db, "main") == 1) {
      error = "database " + path_ + " cannot be written: the file or its file system is read-only";
      return false;
    }
    // WAL lets readers run beside the one writer; FULL makes every acknowledged commit durable
    // across power loss, not only across a process crash. Switching is the first read of the
    // file, so this is where a file that is no database, or a full disk, shows.
    {
      // Two servers switching a new file at once: SQLite may answer one of them "busy" at once,
      // without waiting (waiting there could deadlock), so the switch, reading the schema
      // included, is tried again for as long as any other lock would be waited for.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMilliseconds);
      sqlite3_stmt* mode = nullptr;
      int rc = SQLITE_BUSY;
      for (;;) {
        rc = sqlite3_prepare_v2(writer_.db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode);
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) break;
        sqlite3_finalize(mode);
        mode = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::string journal = rc == SQLITE_ROW
          ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : "";
      if (rc != SQLITE_ROW || journal != "wal") {
        error = "cannot use database " + path_ + ": " +
                (rc != SQLITE_ROW ? describe(writer_.db, rc)
                                  : "it refuses the WAL journal (journal mode " + journal + ")");
        sqlite3_finalize(mode);
        return false;
      }
      sqlite3_finalize(mode);
    }
    SqliteConnection writer(writer_.db, nullptr);
    if (!writer.execute("PRAGMA synchronous=FULL") || !writer.execute("PRAGMA foreign_keys=ON")) {
      error = "cannot configure database " + path_ + ": " + lastError();
      return false;
    }
    // A quick check reads every page once: a damaged file is refused at start instead of
    // answering 500 for good later.
    std::string check = run("PRAGMA quick_check");
    if (check != "ok") {
      error = "database " + path_ + " is corrupted: " + check.substr(0, check.find('\n')) +
              " (restore it from a backup, or see sqlite3's .recover)";
      return false;
    }
    if (!migrate(error)) return false;
    for (std::size_t i = 0; i < readers; ++i) {
      auto reader = std::make_unique<Handle>();
      reader->db = openConnection(path_, true, error);
      if (!reader->db) return false;
      idleReaders_.push_back(reader.get());
      readers_.push_back(std::move(reader));
    }
    return true;
  }

  bool write(const std::function<bool(Connection&)>& body) override {
    std::lock_guard lock(writerMutex_);
    SqliteConnection c(writer_.db, &writer_.cache);
    if (!c.execute("BEGIN IMMEDIATE")) return false;
    if (!body(c)) {
      c.execute("ROLLBACK");
      return false;
    }
    if (!c.execute("COMMIT")) {
      c.execute("ROLLBACK");
      return false;
    }
    return true;
  }

  bool read(const std::function<bool(Connection&)>& body) override {
    Handle* reader = nullptr;
    {
      std::unique_lock lock(readersMutex_);
      readerFree_.wait(lock, [&] { return !idleReaders_.empty(); });
      reader = idleReaders_.back();
      idleReaders_.pop_back();
    }
    SqliteConnection c(reader->db, &reader->cache);
    bool ok = body(c);
    {
      std::lock_guard lock(readersMutex_);
      idleReaders_.push_back(reader);
    }
    readerFree_.notify_one();
    return ok;
  }

  std::string integrityCheck() override { return run("PRAGMA integrity_check"); }

  int schemaVersion() override {
    std::lock_guard lock(writerMutex_);
    return version();
  }

 private:
  // The rows of a fixed pragma on the writer, one per line; an error names its cause.
  std::string run(const char* pragma) {
    std::lock_guard lock(writerMutex_);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(writer_.db, pragma, -1, &s, nullptr);
    std::string result;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(s);
      if (rc != SQLITE_ROW) break;
      if (!result.empty()) result += "\n";
      const unsigned char* text = sqlite3_column_text(s, 0);
      result += text ? reinterpret_cast<const char*>(text) : "";
    }
    if (rc != SQLITE_DONE) result = describe(writer_.db, rc);
    sqlite3_finalize(s);
    return result.empty() ? "no result" : result;
  }

  int version() {
    sqlite3_stmt* s = nullptr;
    int result = -1;
    if (sqlite3_prepare_v2(writer_.db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      result = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    return result;
  }

  bool migrate(std::string& error) {
    const int known = static_cast<int>(migrations.size());
    // The version is read inside the write transaction: two servers starting at once on a new
    // file take turns, and the second finds the schema already made.
    std::string failure;
    bool ok = write([&](Connection& c) {
      int v = version();
      if (v < 0) {
        failure = "cannot read the database's schema version: " + describe(writer_.db, SQLITE_ERROR);
        return false;
      }
      if (v > known) {
        failure = "the database has schema version " + std::to_string(v) +
                  ", newer than this server knows (" + std::to_string(known) + ")";
        return false;
      }
      for (; v < known; ++v) {
        if (!c.execute(migrations[static_cast<std::size_t>(v)]) ||
            !c.execute("PRAGMA user_version=" + std::to_string(v + 1))) {
          failure = "schema migration to version " + std::to_string(v + 1) + " failed: " +
                    lastError();
          return false;
        }
      }
      return true;
    });
    if (!ok) {
      error = "database " + path_ + ": " + (failure.empty() ? lastError() : failure);
    }
    return ok;
  }

  std::string path_;
  Handle writer_;
  std::mutex writerMutex_;
  std::vector<std::unique_ptr<Handle>> readers_;
  std::vector<Handle*> idleReaders_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
};

}  // namespace

engine::Result<std::unique_ptr<Database>> openSqliteDatabase(const std::string& path, std::size_t readers) {
  std::error_code ignored;
  const bool existed = std::filesystem::exists(path, ignored);
  auto database = std::make_unique<SqliteDatabase>(path);
  std::string error;
  if (database->open(readers, error)) return std::unique_ptr<Database>(std::move(database));
  database.reset();
  // A start that fails leaves nothing behind it did not find.
  if (!existed) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::filesystem::remove(path + suffix, ignored);
    }
  }
  return engine::fail(error);
}

}  // namespace kestrune::server
