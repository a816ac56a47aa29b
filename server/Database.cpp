/*
 * Remembers a failed bind until the next step, so callers can chain binds and test one result, and
 * opens a store on the backend its location names. Failure causes share one string per thread,
 * which open() empties first and each newly noted cause replaces.
 */
#include "server/Database.h"

namespace kestrune::server {
namespace {

thread_local std::string lastStorageError;

}  // namespace

Statement& Statement::bind(int index, std::int64_t value) {
  // The flag is never reset: after one refused value, each later step of this Statement reports
  // error.
  if (!backend_ || !backend_->bind(index, value)) bindFailed_ = true;
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  if (!backend_ || !backend_->bind(index, text)) bindFailed_ = true;
  return *this;
}

Statement& Statement::bindBlob(int index, const std::vector<std::uint8_t>& blob) {
  if (!backend_ || !backend_->bindBlob(index, blob)) bindFailed_ = true;
  return *this;
}

Statement::Step Statement::step() {
  if (!backend_) return Step::error;  // the failed prepare noted why
  if (bindFailed_) {
    Database::noteError("a value could not be bound to a statement");
    return Step::error;
  }
  return backend_->step();
}

bool Statement::run() {
  for (;;) {
    // Rows are passed over unread, so a query whose columns matter has to call step() itself.
    Step s = step();
    if (s == Step::done) return true;
    if (s == Step::error) return false;
  }
}

bool Database::isPostgresUrl(std::string_view location) {
  return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

engine::Result<std::unique_ptr<Database>> Database::open(const std::string& location, std::size_t readers) {
  clearError();
  if (isPostgresUrl(location)) return openPostgresDatabase(location, readers);
  return openSqliteDatabase(location, readers);
}

const std::string& Database::lastError() { return lastStorageError; }
void Database::noteError(std::string cause) { lastStorageError = std::move(cause); }
void Database::clearError() { lastStorageError.clear(); }

}  // namespace kestrune::server
