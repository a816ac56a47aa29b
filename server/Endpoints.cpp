#include "server/Endpoints.h"

#include <algorithm>
#include <cctype>

#include "server/Replies.h"
#include "server/Validation.h"

namespace kestrune::server {
namespace {

using namespace replies;

// Plausibility bounds of one finished match.
constexpr std::int64_t maxPlacement = 100;           // robots in one match, at most
constexpr std::int64_t maxKills = maxPlacement - 1;  // everyone else
constexpr std::int64_t maxDamageHundredths = 100000000;  // 1 000 000 hit points
constexpr std::int64_t maxExperience = 100000;

// A match report's own id, drawn by the game: 32 lower-case hex digits (128 random bits).
bool isReportId(std::string_view text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

Endpoints::Endpoints(const ServerOptions& options, Database& database, Mailer& mailer, Bytes macKey)
    : options_(options), database_(database), mailer_(mailer), macKey_(std::move(macKey)) {
  formLimits_.maxBodyBytes = options.maxBodyBytes;
}

void Endpoints::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

EndpointReply Endpoints::handle(const EndpointRequest& request) {
  const std::string& path = request.path;
  bool known = path == "/checknet.php" || path == "/getversion.php" || path == "/makeid.php" ||
               path == "/getinfo.php" || path == "/regemail.php" || path == "/setname.php" ||
               path == "/reportmatch.php";
  if (!known) return failure(404, "unknown endpoint");
  if (request.method != "POST") {
    EndpointReply reply = failure(405, "use POST");
    reply.headers.emplace_back("Allow", "POST");
    return reply;
  }
  if (!request.body.empty()) {
    // Media types compare without regard to case and parameters ("; charset=utf-8").
    std::string type = request.contentType.substr(0, request.contentType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type != "application/x-www-form-urlencoded") return failure(415, "form-encoded body expected");
  }
  auto form = Form::parse(request.body, formLimits_);
  if (!form) return failure(400, "malformed form");

  if (path == "/checknet.php") return text("ok");
  if (path == "/getversion.php") return text(std::to_string(options_.newestVersion));
  if (path == "/makeid.php") return makeId(*form);
  if (path == "/getinfo.php") return getInfo(*form);
  if (path == "/regemail.php") return registerEmail(*form, request);
  if (path == "/setname.php") return setName(*form, request);
  return reportMatch(*form, request);
}

std::optional<std::string> Endpoints::issueDeviceSecret(Connection& c, std::int64_t id) {
  // 256 bits: far beyond guessing, and the hash stored for it reveals nothing useful.
  auto secret = randomBytes(32);
  if (!secret) return std::nullopt;
  std::string hex = toHex(*secret);
  auto insert = c.prepare(
      "INSERT INTO device_secrets(secret_hash, account_id, created_at) VALUES(?1, ?2, ?3)");
  insert.bindBlob(1, sha256(hex)).bind(2, id).bind(3, options_.clock());
  if (!insert.run()) return std::nullopt;
  return hex;
}

EndpointReply Endpoints::storageFailure(std::string_view endpoint, std::string_view cause) const {
  std::string why(cause.empty() ? std::string_view(Database::lastError()) : cause);
  if (why.empty()) why = "storage failure";
  for (char& c : why) {
    if (c == '"' || c == '\n' || c == '\r') c = '\'';
  }
  log("level=error endpoint=" + std::string(endpoint) + " status=500 cause=\"" + why + "\"");
  return serverError();
}

std::optional<EndpointReply> Endpoints::refuseUnlessOwner(std::optional<std::int64_t> id,
                                                          const EndpointRequest& request,
                                                          std::string_view endpoint) {
  if (!id) return text(notSignedIn);
  auto owns = deviceOwns(*id, request);
  if (!owns) return storageFailure(endpoint);
  if (!*owns) return text(notSignedIn);
  return std::nullopt;
}

std::optional<bool> Endpoints::deviceOwns(std::int64_t id, const EndpointRequest& request) {
  if (!request.deviceSecret || request.deviceSecret->size() != 64 ||
      !fromHex(*request.deviceSecret)) {
    return false;
  }
  // Looked up by the hash of a 256-bit secret, so the index walk leaks nothing a guesser can use.
  bool owns = false;
  bool ok = database_.read([&](Connection& c) {
    auto query =
        c.prepare("SELECT 1 FROM device_secrets WHERE secret_hash = ?1 AND account_id = ?2");
    query.bindBlob(1, sha256(*request.deviceSecret)).bind(2, id);
    auto step = query.step();
    owns = step == Statement::Step::row;
    return step != Statement::Step::error;
  });
  if (!ok) return std::nullopt;
  return owns;
}

EndpointReply Endpoints::makeId(const Form& form) {
  if (form.get("doid") != std::optional<std::string_view>("1")) return badField("doid");
  std::int64_t id = 0;
  std::optional<std::string> secret;
  bool ok = database_.write([&](Connection& c) {
    // Accounts are never deleted, so a taken id is simply drawn again: ids are never reused.
    for (int attempt = 0; attempt < 32; ++attempt) {
      auto drawn = randomBetween(1, 2147483647);
      if (!drawn) return false;
      auto insert = c.prepare("INSERT INTO accounts(id, created_at) VALUES(?1, ?2) ON CONFLICT DO NOTHING");
      insert.bind(1, static_cast<std::int64_t>(*drawn)).bind(2, options_.clock());
      if (!insert.run()) return false;
      if (c.changes() == 1) {
        id = *drawn;
        break;
      }
    }
    if (id == 0) return false;
    secret = issueDeviceSecret(c, id);
    return secret.has_value();
  });
  if (!ok) {
    return storageFailure("makeid.php");
  }
  EndpointReply reply = text(std::to_string(id));
  reply.headers.emplace_back(std::string(deviceSecretHeader), *secret);
  return reply;
}

EndpointReply Endpoints::getInfo(const Form& form) {
  auto field = form.get("myid");
  auto id = field ? parsePlayerId(*field) : std::nullopt;
  if (!id) return badField("myid");
  std::optional<std::string> profile;
  bool ok = database_.read([&](Connection& c) {
    auto query = c.prepare(
        "SELECT username, experience, wins, kills, damage_hundredths, games_played "
        "FROM accounts WHERE id = ?1");
    query.bind(1, *id);
    auto step = query.step();
    if (step == Statement::Step::row) {
      profile = query.columnText(0) + "/" + std::to_string(query.columnInt(1)) + "/" +
                std::to_string(query.columnInt(2)) + "/" + std::to_string(query.columnInt(3)) +
                "/" + formatHundredths(query.columnInt(4)) + "/" +
                std::to_string(query.columnInt(5));
    }
    return step != Statement::Step::error;
  });
  if (!ok) return storageFailure("getinfo.php");
  // An unknown id is answered like a profile with nothing in it: a player-level reply that ends
  // the game's polling (an error status would be retried every second forever), the same for
  // every unknown id.
  return text(profile.value_or(std::string(unknownProfile)));
}

EndpointReply Endpoints::setName(const Form& form, const EndpointRequest& request) {
  auto idField = form.get("myid");
  auto name = form.get("username");
  if (!idField || !parseBoundedInteger(*idField, 0, 2147483647)) return badField("myid");
  if (!name) return badField("username");
  auto id = parsePlayerId(*idField);
  if (auto refused = refuseUnlessOwner(id, request, "setname.php")) return *refused;
  if (auto problem = usernameProblem(*name)) return text(*problem);

  bool taken = false;
  bool ok = database_.write([&](Connection& c) {
    auto owner = c.prepare("SELECT id FROM accounts WHERE username = ?1");
    owner.bind(1, *name);
    auto step = owner.step();
    if (step == Statement::Step::error) return false;
    if (step == Statement::Step::row && owner.columnInt(0) != *id) {
      taken = true;
      return true;
    }
    auto update = c.prepare("UPDATE accounts SET username = ?1 WHERE id = ?2");
    update.bind(1, *name).bind(2, *id);
    return update.run() && c.changes() == 1;
  });
  if (!ok) return storageFailure("setname.php");
  if (taken) return text(nameTaken);
  return text("ok/" + std::string(*name));
}

EndpointReply Endpoints::reportMatch(const Form& form, const EndpointRequest& request) {
  auto idField = form.get("myid");
  if (!idField || !parseBoundedInteger(*idField, 0, 2147483647)) return badField("myid");
  auto id = parsePlayerId(*idField);
  auto reportId = form.get("reportid");
  if (reportId && !isReportId(*reportId)) return badField("reportid");
  if (auto refused = refuseUnlessOwner(id, request, "reportmatch.php")) return *refused;
  auto field = [&](std::string_view name) { return form.get(name).value_or(std::string_view()); };
  auto placement = parseBoundedInteger(field("placement"), 1, maxPlacement);
  auto kills = parseBoundedInteger(field("kills"), 0, maxKills);
  auto damage = parseHundredths(field("damage"), maxDamageHundredths);
  auto experience = parseBoundedInteger(field("experience"), 0, maxExperience);
  if (!placement || !kills || !damage || !experience) return text(implausibleMatch);
  // A robot in place p outlived all but p - 1 others, so it cannot have destroyed more than the
  // robots that fell before it.
  if (*kills > maxPlacement - *placement) return text(implausibleMatch);

  const std::int64_t now = options_.clock();
  const ReportLimits& limits = options_.reportLimits;
  std::int64_t waitSeconds = 0;
  bool ok = database_.write([&](Connection& c) {
    if (reportId) {
      // A repeated report (its first answer was lost on the way) is acknowledged again but
      // counted once: the id and the counts are written in the same transaction.
      auto seen = c.prepare("SELECT 1 FROM match_reports WHERE account_id = ?1 AND report_id = ?2");
      seen.bind(1, *id).bind(2, *reportId);
      auto step = seen.step();
      if (step == Statement::Step::error) return false;
      if (step == Statement::Step::row) return true;
    }
    // One report per interval on average with a small burst, kept as the time the account's
    // allowance is next free (a rate cell): a full burst pushes it limit seconds ahead.
    auto allowance = c.prepare("SELECT report_allowance_at FROM accounts WHERE id = ?1");
    allowance.bind(1, *id);
    if (allowance.step() != Statement::Step::row) return false;
    std::int64_t freeAt = std::max(allowance.columnInt(0), now);
    if (limits.intervalSeconds > 0) {
      std::int64_t limit = limits.intervalSeconds * (std::max(limits.burst, 1) - 1);
      if (freeAt - now > limit) {
        waitSeconds = freeAt - now - limit;
        return true;
      }
      freeAt += limits.intervalSeconds;
    }
    if (reportId) {
      auto record = c.prepare(
          "INSERT INTO match_reports(account_id, report_id, received_at) VALUES(?1, ?2, ?3)");
      record.bind(1, *id).bind(2, *reportId).bind(3, now);
      if (!record.run()) return false;
    }
    auto update = c.prepare(
        "UPDATE accounts SET experience = experience + ?1, wins = wins + ?2, kills = kills + ?3, "
        "damage_hundredths = damage_hundredths + ?4, games_played = games_played + 1, "
        "report_allowance_at = ?6 WHERE id = ?5");
    update.bind(1, *experience).bind(2, *placement == 1 ? 1 : 0).bind(3, *kills).bind(4, *damage)
        .bind(5, *id).bind(6, freeAt);
    return update.run() && c.changes() == 1;
  });
  if (!ok) return storageFailure("reportmatch.php");
  if (waitSeconds > 0) {
    // An error status: the game keeps the report and sends it again, so nothing is lost.
    EndpointReply reply = failure(429, "too many match reports, please retry later");
    reply.headers.emplace_back("Retry-After", std::to_string(waitSeconds));
    return reply;
  }
  return text("ok");
}

}  // namespace kestrune::server
