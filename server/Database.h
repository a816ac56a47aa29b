#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/util/Result.h"

namespace kestrune::server {

// One prepared statement. Values only ever reach SQL through bind(), never by pasting text.
// Placeholders are written "?1", "?2", ... for every backend.
class Statement {
 public:
  enum class Step { row, done, error };

  // What a backend provides for one statement.
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual bool bind(int index, std::int64_t value) = 0;
    virtual bool bind(int index, std::string_view text) = 0;
    virtual bool bindBlob(int index, const std::vector<std::uint8_t>& blob) = 0;
    virtual Step step() = 0;
    virtual std::int64_t columnInt(int index) const = 0;
    virtual std::string columnText(int index) const = 0;
    virtual bool columnIsNull(int index) const = 0;
    virtual std::vector<std::uint8_t> columnBlob(int index) const = 0;
  };

  explicit Statement(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

  bool valid() const { return backend_ != nullptr; }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindBlob(int index, const std::vector<std::uint8_t>& blob);

  // Steps once; an invalid statement or a failed bind reports error.
  Step step();
  // Runs to completion; true when it finished without error.
  bool run();

  std::int64_t columnInt(int index) const { return backend_->columnInt(index); }
  std::string columnText(int index) const { return backend_->columnText(index); }  // "" for NULL
  bool columnIsNull(int index) const { return backend_->columnIsNull(index); }
  std::vector<std::uint8_t> columnBlob(int index) const { return backend_->columnBlob(index); }

 private:
  std::unique_ptr<Backend> backend_;
  bool bindFailed_ = false;
};

// A connection handed to a read or write callback.
class Connection {
 public:
  virtual ~Connection() = default;
  // The statement for sql, prepared once per connection and reused. The same SQL must not be
  // prepared again while an earlier Statement for it is still alive on this connection.
  virtual Statement prepare(std::string_view sql) = 0;
  // Rows changed by the last INSERT/UPDATE/DELETE.
  virtual int changes() const = 0;
  virtual bool execute(std::string_view sql) = 0;  // for fixed SQL only (schema, pragmas)
};

// The store behind the endpoints, with a versioned schema. Two backends:
// - a SQLite file (the embedded default): WAL, synchronous=FULL; all writes go through one
//   connection in BEGIN IMMEDIATE transactions, reads use a small pool of read-only connections;
// - PostgreSQL ("postgresql://..." or "postgres://..."), for several server processes on one
//   player base: every write transaction first takes one transaction-scoped advisory lock, so
//   writes are serialised across all processes exactly as on SQLite; reads run on a pool of
//   connections as single autocommit statements.
// In both, no read transaction outlives a request.
class Database {
 public:
  // Opens the store at location (a file path or a PostgreSQL URL), creating or migrating its
  // schema. Fails with the cause: the file or server named, and why (read-only, full disk, not a
  // database, corrupted, newer schema, unreachable, ...).
  static engine::Result<std::unique_ptr<Database>> open(const std::string& location, std::size_t readers);
  static bool isPostgresUrl(std::string_view location);
  virtual ~Database() = default;

  // Runs body in one write transaction; commits when it returns true, rolls back otherwise.
  // Returns false when the transaction could not be begun or committed, or the body failed.
  [[nodiscard]] virtual bool write(const std::function<bool(Connection&)>& body) = 0;
  // Runs body on a reader connection; false when the body reported a failure.
  [[nodiscard]] virtual bool read(const std::function<bool(Connection&)>& body) = 0;

  // "ok" for a sound store, otherwise the findings.
  virtual std::string integrityCheck() = 0;
  virtual int schemaVersion() = 0;

  // The last storage error seen on this thread (statement, commit or connection), for the log;
  // never holds a bound value.
  static const std::string& lastError();
  static void noteError(std::string cause);
  static void clearError();
};

// The two backends; Database::open picks one by the location.
engine::Result<std::unique_ptr<Database>> openSqliteDatabase(const std::string& path, std::size_t readers);
engine::Result<std::unique_ptr<Database>> openPostgresDatabase(const std::string& url, std::size_t readers);
// A PostgreSQL URL fit for the log: user, host, port and database, never the password.
std::string describePostgresLocation(const std::string& url);

}  // namespace kestrune::server
