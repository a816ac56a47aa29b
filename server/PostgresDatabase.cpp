/*
 * Runs the server's storage on PostgreSQL through a fixed pool of connections. read and write
 * borrow a connection, wrap it for the caller's function and put it back; write adds a transaction
 * and a lock shared by all server processes. Statements are prepared once per connection and found
 * again by their SQL text, with SQLite style placeholders rewritten on the way. Opening connects
 * the whole pool, refuses a server that only allows reading, and brings the schema up to date
 * before the database is handed out.
 */
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "server/Database.h"

namespace kestrune::server {
namespace {

// The same versions as the SQLite list, in PostgreSQL's types: version i + 1 means the same
// tables and columns on both. Names compare without regard to case through a nondeterministic
// ICU collation, which is what SQLite's COLLATE NOCASE does for the ASCII names we allow.
constexpr std::array<std::string_view, 3> migrations = {
    R"sql(
CREATE COLLATION IF NOT EXISTS kestrune_nocase
  (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
CREATE TABLE accounts (
  id BIGINT PRIMARY KEY,
  username TEXT COLLATE kestrune_nocase UNIQUE,
  email TEXT UNIQUE,
  experience BIGINT NOT NULL DEFAULT 0,
  wins BIGINT NOT NULL DEFAULT 0,
  kills BIGINT NOT NULL DEFAULT 0,
  damage_hundredths BIGINT NOT NULL DEFAULT 0,
  games_played BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE TABLE device_secrets (
  secret_hash BYTEA PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  created_at BIGINT NOT NULL
);
CREATE TABLE email_codes (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  email TEXT NOT NULL,
  code_mac BYTEA NOT NULL,
  expires_at BIGINT NOT NULL,
  attempts BIGINT NOT NULL DEFAULT 0,
  used BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, email)
);
CREATE TABLE code_sends (
  sent_at BIGINT NOT NULL,
  email TEXT NOT NULL,
  account_id BIGINT NOT NULL,
  client TEXT NOT NULL
);
CREATE INDEX code_sends_by_email ON code_sends(email, sent_at);
CREATE INDEX code_sends_by_account ON code_sends(account_id, sent_at);
CREATE INDEX code_sends_by_client ON code_sends(client, sent_at);
)sql",
    R"sql(
CREATE TABLE match_reports (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  report_id TEXT NOT NULL,
  received_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, report_id)
);
)sql",
    R"sql(
ALTER TABLE accounts ADD COLUMN report_allowance_at BIGINT NOT NULL DEFAULT 0;
ALTER TABLE code_sends ADD COLUMN nonce BIGINT NOT NULL DEFAULT 0;
CREATE INDEX code_sends_by_nonce ON code_sends(nonce);
)sql",
};

// Advisory lock keys: one every write transaction takes (so writes are serialised across every
// server process, as SQLite's single writer serialises them), one for schema migration at start.
constexpr long long writeLockKey = 0x4b45535452554e45LL;  // "KESTRUNE"
// A key of its own, because this lock is held across several transactions: with the write key,
// write() in every other server process would wait until the whole migration was over.
constexpr long long migrationLockKey = writeLockKey + 1;

std::string resultError(const PGresult* result, PGconn* conn) {
  // The primary message and the SQLSTATE only: the detail line can quote row values.
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  // A result made by libpq itself, or none at all after a lost connection, has no primary field;
  // the connection's own message then stands in. The text is copied here, so the caller may clear
  // the result afterwards.
  std::string text = primary ? primary : (conn ? PQerrorMessage(conn) : "no result");
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (state) text += std::string(" (SQLSTATE ") + state + ")";
  return text;
}

// "?1" placeholders become "$1"; returns the highest index seen.
int translatePlaceholders(std::string_view sql, std::string& out) {
  int highest = 0;
  out.clear();
  for (std::size_t i = 0; i < sql.size(); ++i) {
    // A '?' without a digit after it is copied as it stands.
    if (sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      out += '$';
      int n = 0;
      // Takes all digits of the index: "a = ?1 AND b = ?12" becomes "a = $1 AND b = $12" and
      // returns 12.
      while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
        n = n * 10 + (sql[++i] - '0');
        out += sql[i];
      }
      // The highest index, not the number of placeholders, is the parameter count: "?2, ?1, ?1"
      // needs two values.
      if (n > highest) highest = n;
    } else {
      out += sql[i];
    }
  }
  return highest;
}

// One connection with the state that belongs to its session. Prepared statements exist only in the
// session that made them, so the cache lives here and must be emptied whenever the connection is
// reset.
struct PgHandle {
  PGconn* conn = nullptr;
  std::unordered_map<std::string, std::pair<std::string, int>> prepared;  // sql -> name, params
  // Row count of the last prepared statement run on this connection, whichever statement object
  // ran it.
  int changes = 0;
};

// One use of a prepared statement: bind every parameter, call step until it stops returning row,
// and read columns in between. The first step runs the query and fetches the whole result; later
// ones only move through it. It works on a borrowed connection, so it must not outlive the read or
// write body that prepared it.
class PgStatement : public Statement::Backend {
 public:
  PgStatement(PgHandle& handle, std::string name, int parameters)
      : handle_(handle), name_(std::move(name)), values_(static_cast<std::size_t>(parameters)),
        formats_(static_cast<std::size_t>(parameters), 0), set_(static_cast<std::size_t>(parameters)) {}
  ~PgStatement() override { PQclear(result_); }

  // Numbers travel as decimal text; the server converts them to the type it inferred for the
  // parameter.
  bool bind(int index, std::int64_t value) override { return set(index, std::to_string(value), 0); }
  bool bind(int index, std::string_view text) override {
    // Text goes as text; a NUL byte could not be sent that way, and no field has one.
    if (text.find('\0') != std::string_view::npos) return false;
    return set(index, std::string(text), 0);
  }
  bool bindBlob(int index, const std::vector<std::uint8_t>& blob) override {
    // Format 1 is binary: the bytes go out unescaped with their length, so zero bytes are allowed
    // here.
    return set(index, std::string(blob.begin(), blob.end()), 1);
  }
  Statement::Step step() override {
    // The query runs once per object. Stepping again after done does not repeat it, so a write
    // cannot happen twice.
    if (!executed_) {
      executed_ = true;
      std::vector<const char*> values(values_.size());
      std::vector<int> lengths(values_.size());
      for (std::size_t i = 0; i < values_.size(); ++i) {
        if (!set_[i]) {
          Database::noteError("a statement parameter was left unbound");
          return Statement::Step::error;
        }
        values[i] = values_[i].data();
        // libpq uses the length for binary values only; a text value ends at the NUL that
        // std::string keeps behind its data.
        lengths[i] = static_cast<int>(values_[i].size());
      }
      // The last argument, 0, asks for results as text, which is why columnInt parses digits and
      // columnBlob has to unescape.
      result_ = PQexecPrepared(handle_.conn, name_.c_str(), static_cast<int>(values.size()),
                               values.data(), lengths.data(), formats_.data(), 0);
      ExecStatusType status = result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
      if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        Database::noteError(resultError(result_, handle_.conn));
        // Remembered because a failed result has no rows: without the flag the next step would
        // report done, as for an empty table.
        failed_ = true;
        return Statement::Step::error;
      }
      // PQcmdTuples gives the count as text, "3" after an update of three rows, and an empty
      // string for commands without a count, which becomes 0. A SELECT sets it to the number of
      // its rows, so changes() has to be read before another statement is stepped.
      handle_.changes = std::atoi(PQcmdTuples(result_));
      row_ = -1;
    }
    if (failed_) return Statement::Step::error;
    // With two rows, row_ goes from -1 to 0 and 1, returning row each time; the third call finds 2
    // < 2 false and ends.
    if (row_ + 1 < PQntuples(result_)) {
      ++row_;
      return Statement::Step::row;
    }
    // Parked behind the last row, so that the column readers see null instead of the last row
    // again.
    row_ = PQntuples(result_);
    return Statement::Step::done;
  }
  std::int64_t columnInt(int index) const override {
    // Null reads as 0 here, and as empty text or an empty blob below; a caller that must tell them
    // apart asks columnIsNull first.
    if (columnIsNull(index)) return 0;
    return std::strtoll(PQgetvalue(result_, row_, index), nullptr, 10);
  }
  std::string columnText(int index) const override {
    if (columnIsNull(index)) return {};
    return std::string(PQgetvalue(result_, row_, index),
                       static_cast<std::size_t>(PQgetlength(result_, row_, index)));
  }
  // Also true when there is no current row (before the first step, after the last row, after an
  // error) and for a column past the end. The other column readers rely on this check before they
  // touch the result.
  bool columnIsNull(int index) const override {
    return !result_ || row_ < 0 || row_ >= PQntuples(result_) || index >= PQnfields(result_) ||
           PQgetisnull(result_, row_, index);
  }
  std::vector<std::uint8_t> columnBlob(int index) const override {
    if (columnIsNull(index)) return {};
    std::size_t size = 0;
    // Turns the text form of a BYTEA back into bytes. libpq allocates the buffer, so it is copied
    // and then given back with PQfreemem.
    unsigned char* bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row_, index)), &size);
    if (!bytes) return {};
    std::vector<std::uint8_t> blob(bytes, bytes + size);
    PQfreemem(bytes);
    return blob;
  }

 private:
  bool set(int index, std::string value, int format) {
    // Parameters count from 1, as in the SQL: index 1 fills slot 0, and with two parameters 0 and
    // 3 are refused.
    if (index < 1 || index > static_cast<int>(values_.size())) return false;
    auto i = static_cast<std::size_t>(index - 1);
    values_[i] = std::move(value);
    formats_[i] = format;
    set_[i] = true;
    return true;
  }

  PgHandle& handle_;
  std::string name_;
  std::vector<std::string> values_;
  std::vector<int> formats_;
  // Tells a parameter bound to empty text from one never bound; step refuses to run with the
  // latter.
  std::vector<bool> set_;
  PGresult* result_ = nullptr;
  bool executed_ = false;
  bool failed_ = false;
  int row_ = -1;
};

// A thin view of a borrowed handle, made anew for each read or write. It keeps nothing itself, so
// the statement cache outlives it.
class PgConnection : public Connection {
 public:
  explicit PgConnection(PgHandle& handle) : handle_(handle) {}
  Statement prepare(std::string_view sql) override {
    std::string key(sql);
    auto found = handle_.prepared.find(key);
    if (found == handle_.prepared.end()) {
      std::string text;
      int parameters = translatePlaceholders(sql, text);
      // The cache size gives a free name: "k0", then "k1". Entries are never removed singly, and a
      // failed prepare adds none, so its name can be taken by the next attempt.
      std::string name = "k" + std::to_string(handle_.prepared.size());
      // No parameter types are given, so the server infers each from where it stands in the
      // statement.
      PGresult* result = PQprepare(handle_.conn, name.c_str(), text.c_str(), parameters, nullptr);
      bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
      // Before PQclear, since the message is read out of the result.
      if (!ok) Database::noteError(resultError(result, handle_.conn));
      PQclear(result);
      if (!ok) return Statement(nullptr);
      found = handle_.prepared.emplace(std::move(key), std::make_pair(name, parameters)).first;
    }
    return Statement(
        std::make_unique<PgStatement>(handle_, found->second.first, found->second.second));
  }
  int changes() const override { return handle_.changes; }
  // Takes SQL without parameters. PQexec accepts several statements separated by semicolons, which
  // the migration scripts need and a prepared statement would not allow. The count behind
  // changes() is left alone.
  bool execute(std::string_view sql) override {
    std::string text(sql);
    PGresult* result = PQexec(handle_.conn, text.c_str());
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) Database::noteError(resultError(result, handle_.conn));
    PQclear(result);
    return ok;
  }

 private:
  PgHandle& handle_;
};

// The first value of a one-row query, or nothing.
std::optional<std::string> scalar(PGconn* conn, const char* sql) {
  PGresult* result = PQexec(conn, sql);
  std::optional<std::string> value;
  if (result && PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
    value = PQgetvalue(result, 0, 0);
  } else {
    Database::noteError(resultError(result, conn));
  }
  PQclear(result);
  return value;
}

// The connection pool and the operations on it. Each call holds one connection from acquire to
// release, so threads never share a connection; when all are out, the next caller waits.
class PostgresDatabase : public Database {
 public:
  explicit PostgresDatabase(std::string url) : url_(std::move(url)) {}
  // Closes borrowed connections as well as idle ones, so no read or write may still be running.
  ~PostgresDatabase() override {
    for (auto& handle : handles_) PQfinish(handle->conn);
  }

  bool open(std::size_t connections, std::string& error) {
    for (std::size_t i = 0; i < connections; ++i) {
      auto handle = std::make_unique<PgHandle>();
      handle->conn = PQconnectdb(url_.c_str());
      if (!handle->conn || PQstatus(handle->conn) != CONNECTION_OK) {
        std::string why = handle->conn ? PQerrorMessage(handle->conn) : "out of memory";
        while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back()))) why.pop_back();
        error = "cannot connect to PostgreSQL " + describePostgresLocation(url_) + ": " + why;
        // This handle is not in handles_ yet, so the destructor would miss it; the ones opened
        // before it are closed there.
        PQfinish(handle->conn);
        return false;
      }
      // Times are stored as numbers; the session's settings must not change what a query means.
      PGresult* quiet = PQexec(handle->conn, "SET client_min_messages = warning");
      PQclear(quiet);
      idle_.push_back(handle.get());
      handles_.push_back(std::move(handle));
    }
    // Needs at least one connection; openPostgresDatabase asks for two or more.
    PGconn* conn = handles_.front()->conn;
    // Such a server accepts connections and answers reads, so without this check the trouble would
    // first show at a player's write. A setting that cannot be read counts as "on".
    if (scalar(conn, "SHOW transaction_read_only").value_or("on") != "off") {
      error = "PostgreSQL " + describePostgresLocation(url_) +
              " only allows reading (a standby, or default_transaction_read_only is on)";
      return false;
    }
    return migrate(*handles_.front(), error);
  }

  // Runs body in a transaction; body returns false to have its changes undone. The lock belongs to
  // the transaction, so COMMIT or ROLLBACK frees it. Body must not call write again: the inner
  // call would take a second connection and wait for the lock this one holds.
  bool write(const std::function<bool(Connection&)>& body) override {
    PgHandle* handle = acquire();
    PgConnection c(*handle);
    bool ok = c.execute("BEGIN") &&
              c.execute("SELECT pg_advisory_xact_lock(" + std::to_string(writeLockKey) + ")");
    if (ok && body(c)) {
      ok = c.execute("COMMIT");
    } else {
      ok = false;
    }
    // Also reached when BEGIN itself failed; outside a transaction PostgreSQL answers ROLLBACK
    // with a mere warning.
    if (!ok) c.execute("ROLLBACK");
    release(handle);
    return ok;
  }

  // Takes no write lock and opens no transaction, so it does not queue behind writers. Each
  // statement in body sees the data as of its own start, and two of them may see different states.
  bool read(const std::function<bool(Connection&)>& body) override {
    PgHandle* handle = acquire();
    PgConnection c(*handle);
    bool ok = body(c);
    release(handle);
    return ok;
  }

  // Asks only whether the server answers; no table is examined.
  std::string integrityCheck() override {
    PgHandle* handle = acquire();
    auto one = scalar(handle->conn, "SELECT 1");
    release(handle);
    return one ? "ok" : lastError();
  }

  int schemaVersion() override {
    PgHandle* handle = acquire();
    int version = readVersion(handle->conn);
    release(handle);
    return version;
  }

 private:
  static int readVersion(PGconn* conn) {
    auto value = scalar(conn, "SELECT version FROM kestrune_schema");
    // Stored versions start at 0, so -1 can stand for a failed read.
    return value ? std::atoi(value->c_str()) : -1;
  }

  bool migrate(PgHandle& handle, std::string& error) {
    PgConnection c(handle);
    // Servers starting at once on a new database take turns here; the later ones find the
    // schema made. The lock is the session's and ends with this function or the connection.
    const std::string key = std::to_string(migrationLockKey);
    // A session lock, not a transaction's, because every migration below commits a transaction of
    // its own and would free the latter after the first step.
    if (!c.execute("SELECT pg_advisory_lock(" + key + ")")) {
      error = "PostgreSQL " + describePostgresLocation(url_) + ": " + lastError();
      return false;
    }
    std::string failure;
    // The INSERT adds a row only to an empty table. That keeps it at exactly one row, which scalar
    // insists on, and starts a new database at version 0.
    bool ok = c.execute(
        "CREATE TABLE IF NOT EXISTS kestrune_schema (version INTEGER NOT NULL);"
        "INSERT INTO kestrune_schema SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM kestrune_schema)");
    if (!ok) failure = "cannot create the schema version table: " + lastError();
    int version = ok ? readVersion(handle.conn) : -1;
    const int known = static_cast<int>(migrations.size());
    if (ok && version < 0) {
      failure = "cannot read the schema version: " + lastError();
      ok = false;
    }
    // A newer server may have changed tables in ways this one does not expect, so it stops instead
    // of working on them.
    if (ok && version > known) {
      failure = "the database has schema version " + std::to_string(version) +
                ", newer than this server knows (" + std::to_string(known) + ")";
      ok = false;
    }
    // The version is also the index of the next script: a database at 1 runs migrations[1] and
    // migrations[2] and ends at 3. Script and new version number commit together, so after a
    // failure the next start resumes at the step that failed.
    for (; ok && version < known; ++version) {
      ok = c.execute("BEGIN") && c.execute(migrations[static_cast<std::size_t>(version)]) &&
           c.execute("UPDATE kestrune_schema SET version = " + std::to_string(version + 1)) &&
           c.execute("COMMIT");
      if (!ok) {
        // Built before the ROLLBACK, which could note an error of its own over this one.
        failure = "schema migration to version " + std::to_string(version + 1) + " failed: " +
                  lastError();
        c.execute("ROLLBACK");
      }
    }
    // Done on failure too. The connection goes on serving in the pool, and a lock left on its
    // session would block the next server that starts.
    c.execute("SELECT pg_advisory_unlock(" + key + ")");
    if (!ok) error = "PostgreSQL " + describePostgresLocation(url_) + ": " + failure;
    return ok;
  }

  PgHandle* acquire() {
    PgHandle* handle = nullptr;
    {
      // The mutex covers only the list, so a slow reconnect below does not keep others from
      // borrowing or returning connections.
      std::unique_lock lock(mutex_);
      free_.wait(lock, [&] { return !idle_.empty(); });
      handle = idle_.back();
      idle_.pop_back();
    }
    // A connection the server dropped (restart, failover) is opened again; its prepared
    // statements went with it.
    if (PQstatus(handle->conn) != CONNECTION_OK) {
      // PQstatus reports only what libpq has already noticed, so the first query after a drop
      // still fails and a later borrower reconnects. If the reset fails too, the next borrower
      // tries again.
      PQreset(handle->conn);
      handle->prepared.clear();
    }
    return handle;
  }

  void release(PgHandle* handle) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(handle);
    }
    // One returned connection can serve one waiter, so waking more would be wasted.
    free_.notify_one();
  }

  std::string url_;
  // Owns every connection. idle_ below points at those not borrowed, and the pointers stay good
  // because the handles themselves never move.
  std::vector<std::unique_ptr<PgHandle>> handles_;
  std::vector<PgHandle*> idle_;
  std::mutex mutex_;
  std::condition_variable free_;
};

}  // namespace

std::string describePostgresLocation(const std::string& url) {
  // Never the password: only user, host, port and database name.
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
  if (!options) {
    // The parser's message may quote parts of the URL, so it is dropped instead of shown.
    PQfreemem(message);
    return "(unparsable URL)";
  }
  std::string user, host, port, name;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    std::string key = o->keyword;
    if (key == "user") user = o->val;
    // A host name wins over a numeric address, whichever of the two comes first in the list.
    if (key == "host" || (key == "hostaddr" && host.empty())) host = o->val;
    if (key == "port") port = o->val;
    if (key == "dbname") name = o->val;
  }
  PQconninfoFree(options);
  std::string text = "postgresql://";
  if (!user.empty()) text += user + "@";
  text += host.empty() ? "localhost" : host;
  if (!port.empty()) text += ":" + port;
  text += "/" + name;
  return text;
}

engine::Result<std::unique_ptr<Database>> openPostgresDatabase(const std::string& url, std::size_t readers) {
  auto database = std::make_unique<PostgresDatabase>(url);
  // One pool for reads and writes; kept small, since every server process holds its own.
  std::size_t connections = std::clamp<std::size_t>(readers, 2, 16);
  std::string error;
  // Returning destroys the database object, which closes the connections already opened.
  if (!database->open(connections, error)) return engine::fail(error);
  return std::unique_ptr<Database>(std::move(database));
}

}  // namespace kestrune::server
