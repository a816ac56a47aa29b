#include "server/Database.h"

#include <sqlite3.h>

#include <array>

namespace kestrune::server {
namespace {

// Each entry moves the schema from version i to i + 1; entries are never edited once released,
// only appended to, so every database can be brought up to date from any earlier version.
constexpr std::array<std::string_view, 2> migrations = {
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
};

constexpr int busyTimeoutMilliseconds = 10000;

sqlite3* openConnection(const std::string& path, bool readOnly, std::string& error) {
  sqlite3* db = nullptr;
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
              SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::Statement(sqlite3_stmt* cached) : statement_(cached), borrowed_(true) {}

Statement::~Statement() {
  if (borrowed_) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  } else {
    sqlite3_finalize(statement_);
  }
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (!statement_ || sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) bindFailed_ = true;
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  if (!statement_ || sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT) != SQLITE_OK) {
    bindFailed_ = true;
  }
  return *this;
}

Statement& Statement::bindBlob(int index, const std::vector<std::uint8_t>& blob) {
  if (!statement_ || sqlite3_bind_blob(statement_, index, blob.data(), static_cast<int>(blob.size()),
                                       SQLITE_TRANSIENT) != SQLITE_OK) {
    bindFailed_ = true;
  }
  return *this;
}

Statement::Step Statement::step() {
  if (!statement_ || bindFailed_) return Step::error;
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return Step::row;
  if (rc == SQLITE_DONE) return Step::done;
  return Step::error;
}

bool Statement::run() {
  for (;;) {
    Step s = step();
    if (s == Step::done) return true;
    if (s == Step::error) return false;
  }
}

std::int64_t Statement::columnInt(int index) const { return sqlite3_column_int64(statement_, index); }

std::string Statement::columnText(int index) const {
  const unsigned char* text = sqlite3_column_text(statement_, index);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
}

bool Statement::columnIsNull(int index) const {
  return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

std::vector<std::uint8_t> Statement::columnBlob(int index) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
  int size = sqlite3_column_bytes(statement_, index);
  if (!data || size <= 0) return {};
  return std::vector<std::uint8_t>(data, data + size);
}

Statement Connection::prepare(std::string_view sql) {
  if (!cache_) return Statement(db_, sql);
  std::string key(sql);
  auto found = cache_->find(key);
  if (found != cache_->end()) return Statement(found->second);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return Statement(db_, sql);  // reports the error on use, like any invalid statement
  }
  cache_->emplace(std::move(key), statement);
  return Statement(statement);
}

int Connection::changes() const { return sqlite3_changes(db_); }

bool Connection::execute(std::string_view sql) {
  std::string text(sql);
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::unique_ptr<Database> Database::open(const std::string& path, std::size_t readers,
                                         std::string& error) {
  std::unique_ptr<Database> database(new Database());
  database->writer_.db = openConnection(path, false, error);
  if (!database->writer_.db) return nullptr;
  Connection writer(database->writer_.db, nullptr);
  // WAL lets readers run beside the one writer; FULL makes every acknowledged commit durable
  // across power loss, not only across a process crash.
  {
    Statement mode(database->writer_.db, "PRAGMA journal_mode=WAL");
    if (mode.step() != Statement::Step::row || mode.columnText(0) != "wal") {
      error = "cannot switch " + path + " to WAL mode";
      return nullptr;
    }
  }
  if (!writer.execute("PRAGMA synchronous=FULL") || !writer.execute("PRAGMA foreign_keys=ON")) {
    error = "cannot configure database " + path;
    return nullptr;
  }
  if (!database->migrate(error)) return nullptr;
  for (std::size_t i = 0; i < readers; ++i) {
    auto reader = std::make_unique<Handle>();
    reader->db = openConnection(path, true, error);
    if (!reader->db) return nullptr;
    database->idleReaders_.push_back(reader.get());
    database->readers_.push_back(std::move(reader));
  }
  return database;
}

void Database::close(Handle& handle) {
  for (auto& [sql, statement] : handle.cache) sqlite3_finalize(statement);
  handle.cache.clear();
  sqlite3_close_v2(handle.db);
  handle.db = nullptr;
}

Database::~Database() {
  for (auto& reader : readers_) close(*reader);
  close(writer_);
}

bool Database::migrate(std::string& error) {
  const int known = static_cast<int>(migrations.size());
  int version = schemaVersion();
  if (version < 0) {
    error = "cannot read the database's schema version";
    return false;
  }
  if (version > known) {
    error = "the database has schema version " + std::to_string(version) +
            ", newer than this server knows (" + std::to_string(known) + ")";
    return false;
  }
  for (; version < known; ++version) {
    bool ok = write([&](Connection& c) {
      return c.execute(migrations[static_cast<std::size_t>(version)]) &&
             c.execute("PRAGMA user_version=" + std::to_string(version + 1));
    });
    if (!ok) {
      error = "schema migration to version " + std::to_string(version + 1) +
              " failed: " + sqlite3_errmsg(writer_.db);
      return false;
    }
  }
  return true;
}

int Database::schemaVersion() {
  std::lock_guard lock(writerMutex_);
  Statement s(writer_.db, "PRAGMA user_version");
  if (s.step() != Statement::Step::row) return -1;
  return static_cast<int>(s.columnInt(0));
}

bool Database::write(const std::function<bool(Connection&)>& body) {
  std::lock_guard lock(writerMutex_);
  Connection c(writer_.db, &writer_.cache);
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

bool Database::read(const std::function<bool(Connection&)>& body) {
  Handle* reader = nullptr;
  {
    std::unique_lock lock(readersMutex_);
    readerFree_.wait(lock, [&] { return !idleReaders_.empty(); });
    reader = idleReaders_.back();
    idleReaders_.pop_back();
  }
  Connection c(reader->db, &reader->cache);
  bool ok = body(c);
  {
    std::lock_guard lock(readersMutex_);
    idleReaders_.push_back(reader);
  }
  readerFree_.notify_one();
  return ok;
}

std::string Database::integrityCheck() {
  std::lock_guard lock(writerMutex_);
  Statement s(writer_.db, "PRAGMA integrity_check");
  std::string result;
  while (s.step() == Statement::Step::row) {
    if (!result.empty()) result += "\n";
    result += s.columnText(0);
  }
  return result.empty() ? "no result" : result;
}

}  // namespace kestrune::server
