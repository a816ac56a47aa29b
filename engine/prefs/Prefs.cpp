#include "engine/prefs/Prefs.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "engine/util/Log.h"

namespace engine {
namespace {

// The type column: which alternative the value column holds.
enum StoredType : int { kIntType = 1, kFloatType = 2, kStringType = 3 };

// How opening a file went: fine, a file that is not a store of ours, or one we cannot write.
enum class OpenResult { ok, unreadable, unwritable };

OpenResult classify(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenResult::unreadable
                                                               : OpenResult::unwritable;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  return std::filesystem::path(file.string() + std::string(suffix));
}

// True for a missing or empty file (SQLite starts those afresh) and for one that begins with the
// SQLite header.
bool hasDatabaseHeader(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return true;
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) return true;
  return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

}  // namespace

struct Prefs::Database {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* removeOne = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::string failure;           // the last error, for the log line
  bool reportedWriteFailure = false;

  ~Database() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(removeOne);
    sqlite3_finalize(removeAll);
    sqlite3_close_v2(handle);
  }

  int fail(int code) {
    failure = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    return code;
  }

  // Runs a statement without parameters and collects the first column of every row.
  int query(const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (rows) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        rows->emplace_back(text ? text : "");
      }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : fail(rc);
  }

  // Opens the file (":memory:" for none) and checks that it is a store of ours.
  OpenResult open(const std::string& name, bool inMemory) {
    // Check the header before SQLite sees the file: given a foreign file it may reset a -wal
    // beside it, and that file is to be kept as it was.
    if (!inMemory && !hasDatabaseHeader(name)) {
      failure = "it is not a database";
      return OpenResult::unreadable;
    }
    int rc = sqlite3_open_v2(name.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return classify(fail(rc));
    sqlite3_busy_timeout(handle, 1000);  // milliseconds
    if (!inMemory) {
      std::vector<std::string> mode;
      if ((rc = query("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return classify(rc);
      if (mode.empty() || mode.front() != "wal") {
        failure = "the write-ahead log cannot be used";
        return OpenResult::unwritable;
      }
      if ((rc = query("PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK) return classify(rc);
      std::vector<std::string> objects;
      if ((rc = query("SELECT name FROM sqlite_master", &objects)) != SQLITE_OK) return classify(rc);
      for (const std::string& object : objects) {
        if (object != "prefs" && object != "sqlite_autoindex_prefs_1") {
          failure = "it holds other data (" + object + ")";
          return OpenResult::unreadable;
        }
      }
      if (!objects.empty()) {
        std::vector<std::string> columns;
        sqlite3_stmt* info = nullptr;
        if ((rc = sqlite3_prepare_v2(handle, "SELECT name FROM pragma_table_info('prefs')", -1, &info,
                                     nullptr)) != SQLITE_OK) {
          return classify(fail(rc));
        }
        while (sqlite3_step(info) == SQLITE_ROW) {
          columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
        }
        sqlite3_finalize(info);
        if (columns != std::vector<std::string>{"key", "type", "value"}) {
          failure = "its table has other columns";
          return OpenResult::unreadable;
        }
      }
      std::vector<std::string> check;
      if ((rc = query("PRAGMA quick_check", &check)) != SQLITE_OK) return classify(rc);
      if (check != std::vector<std::string>{"ok"}) {
        failure = "it is damaged";
        return OpenResult::unreadable;
      }
    }
    if ((rc = query("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)",
                    nullptr)) != SQLITE_OK) {
      return classify(rc);
    }
    if (sqlite3_db_readonly(handle, "main") == 1) {
      failure = "the file is read-only";
      return OpenResult::unwritable;
    }
    const auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
      return sqlite3_prepare_v2(handle, sql, -1, statement, nullptr);
    };
    if ((rc = prepare("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                      &upsert)) != SQLITE_OK ||
        (rc = prepare("DELETE FROM prefs WHERE key = ?1", &removeOne)) != SQLITE_OK ||
        (rc = prepare("DELETE FROM prefs", &removeAll)) != SQLITE_OK) {
      return classify(fail(rc));
    }
    return OpenResult::ok;
  }

  // Reads every stored value; rows of an unknown type are left alone.
  void load(std::unordered_map<std::string, Value>& cache) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT key, type, value FROM prefs", -1, &statement, nullptr) != SQLITE_OK) {
      return;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      if (!key) continue;
      switch (sqlite3_column_int(statement, 1)) {
        case kIntType: cache[key] = sqlite3_column_int(statement, 2); break;
        case kFloatType: cache[key] = static_cast<float>(sqlite3_column_double(statement, 2)); break;
        case kStringType: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
          cache[key] = std::string(text ? text : "");
          break;
        }
        default: break;
      }
    }
    sqlite3_finalize(statement);
  }

  // Runs a prepared statement to its end and resets it; one statement is one transaction.
  void run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && !reportedWriteFailure) {
      reportedWriteFailure = true;  // once: a full disk would otherwise flood the log
      log::error(std::string("prefs: a preference could not be stored: ") + sqlite3_errmsg(handle));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

Prefs::Prefs() = default;
Prefs::~Prefs() = default;

std::unique_ptr<Prefs> Prefs::inMemory() {
  std::unique_ptr<Prefs> prefs(new Prefs());
  auto db = std::make_unique<Database>();
  if (db->open(":memory:", true) == OpenResult::ok) {
    prefs->db_ = std::move(db);
  }  // else the cache alone still serves the session
  return prefs;
}

Result<std::unique_ptr<Prefs>> Prefs::open(const std::filesystem::path& file) {
  const auto fallBack = [&](const std::string& reason) {
    return fail("cannot write the preferences file " + file.string() + " (" + reason + ")");
  };

  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return fallBack("cannot create its directory: " + ec.message());
  }

  for (int attempt = 0;; ++attempt) {
    auto db = std::make_unique<Database>();
    const OpenResult result = db->open(file.string(), false);
    if (result == OpenResult::ok) {
      // The store holds the device secret the game server handed out: owner-only, like a key file.
      // SQLite gives its -wal and -shm files the main file's permissions.
      for (const char* companion : {"", "-wal", "-shm"}) {
        const auto path = withSuffix(file, companion);
        if (std::filesystem::exists(path, ec)) {
          std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                       std::filesystem::perm_options::replace, ec);
        }
      }
      std::unique_ptr<Prefs> prefs(new Prefs());
      prefs->file_ = file;
      db->load(prefs->cache_);
      prefs->db_ = std::move(db);
      return prefs;
    }
    const std::string reason = db->failure;
    db.reset();  // close before moving the files
    if (result == OpenResult::unwritable || attempt > 0) return fallBack(reason);

    // Not a store we can read: keep it for whoever wants to look at it, start afresh.
    std::filesystem::path aside = withSuffix(file, ".unreadable-" + timestamp());
    for (int n = 1; std::filesystem::exists(aside, ec) || std::filesystem::exists(withSuffix(aside, "-wal"), ec); ++n) {
      aside = withSuffix(file, ".unreadable-" + timestamp() + "-" + std::to_string(n));
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) return fallBack("it is unreadable (" + reason + ") and cannot be moved aside: " + ec.message());
    for (const char* companion : {"-wal", "-shm"}) {
      const auto from = withSuffix(file, companion);
      if (std::filesystem::exists(from, ec)) {
        std::filesystem::rename(from, withSuffix(aside, companion), ec);
        if (ec) return fallBack("cannot move aside " + from.string() + ": " + ec.message());
      }
    }
    // Recovered, not failed: the game goes on with a fresh store, and the player may want the old one.
    log::warn("prefs: the preferences file " + file.string() + " could not be read (" + reason +
              "); it was moved to " + aside.string() + " and a fresh store was started");
  }
}

int Prefs::getInt(std::string_view key, int fallback) const {
  const auto found = cache_.find(std::string(key));
  if (found == cache_.end()) return fallback;
  const int* value = std::get_if<int>(&found->second);
  return value ? *value : fallback;
}

float Prefs::getFloat(std::string_view key, float fallback) const {
  const auto found = cache_.find(std::string(key));
  if (found == cache_.end()) return fallback;
  const float* value = std::get_if<float>(&found->second);
  return value ? *value : fallback;
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) const {
  const auto found = cache_.find(std::string(key));
  if (found == cache_.end()) return std::string(fallback);
  const std::string* value = std::get_if<std::string>(&found->second);
  return value ? *value : std::string(fallback);
}

void Prefs::setInt(std::string_view key, int value) { write(key, value); }
void Prefs::setFloat(std::string_view key, float value) { write(key, value); }
void Prefs::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void Prefs::write(std::string_view key, Value value) {
  if (db_) {
    sqlite3_stmt* s = db_->upsert;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(s, 2, kIntType);
      sqlite3_bind_int(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      sqlite3_bind_int(s, 2, kFloatType);
      sqlite3_bind_double(s, 3, *f);
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_int(s, 2, kStringType);
      sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    db_->run(s);
  }
  cache_[std::string(key)] = std::move(value);
}

bool Prefs::hasKey(std::string_view key) const { return cache_.count(std::string(key)) > 0; }

void Prefs::deleteKey(std::string_view key) {
  if (db_) {
    sqlite3_bind_text(db_->removeOne, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    db_->run(db_->removeOne);
  }
  cache_.erase(std::string(key));
}

void Prefs::deleteAll() {
  if (db_) db_->run(db_->removeAll);
  cache_.clear();
}

void Prefs::save() {
  if (db_ && !file_.empty()) {
    sqlite3_wal_checkpoint_v2(db_->handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
}

bool Prefs::integrityOk() const {
  if (!db_) return true;  // nothing but the in-memory cache
  std::vector<std::string> rows;
  return db_->query("PRAGMA integrity_check", &rows) == SQLITE_OK && rows == std::vector<std::string>{"ok"};
}

}  // namespace engine
