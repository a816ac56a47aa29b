#include "online/matchReport.h"

#include <cmath>
#include <random>
#include <sstream>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Format.h"
#include "engine/util/Log.h"
#include "online/mainnet.h"
#include "online/playerAccount.h"

namespace kestrune {
namespace {

constexpr const char* kPendingKey = "pendingMatchReports";

// 128 bits from the system's source, apart from the game's seeded random source: drawing them
// must not change the course of any seeded run.
std::string newReportId() {
  std::random_device source;
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (int word = 0; word < 4; ++word) {
    uint32_t bits = source();
    for (int i = 0; i < 8; ++i, bits >>= 4) id += digits[bits & 0xF];
  }
  return id;
}

bool isReportId(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// One line per report: "reportid playerid placement kills damage experience".
std::string encode(const std::vector<PendingMatchReport>& reports) {
  std::string text;
  for (const PendingMatchReport& r : reports) {
    text += r.reportId + ' ' + std::to_string(r.playerId) + ' ' + std::to_string(r.placement) + ' ' +
            std::to_string(r.kills) + ' ' + r.damage + ' ' + std::to_string(r.experience) + '\n';
  }
  return text;
}

void keep(engine::Prefs& prefs, const std::vector<PendingMatchReport>& reports) {
  if (reports.empty()) {
    prefs.deleteKey(kPendingKey);
  } else {
    prefs.setString(kPendingKey, encode(reports));
  }
}

void forget(engine::Prefs& prefs, const std::string& reportId) {
  std::vector<PendingMatchReport> reports = pendingMatchReports(prefs);
  std::erase_if(reports, [&](const PendingMatchReport& r) { return r.reportId == reportId; });
  keep(prefs, reports);
}

void send(mainnet& net, const PendingMatchReport& report, std::function<void(const std::string&)> onReply) {
  // The reply is handled by the web client, which outlives every scene: the report is forgotten
  // once the server has answered it, whatever scene is up by then.
  engine::World* world = &net.world();
  net.Connect("reportmatch.php", {"myid", "reportid", "placement", "kills", "damage", "experience"},
              {std::to_string(report.playerId), report.reportId, std::to_string(report.placement),
               std::to_string(report.kills), report.damage, std::to_string(report.experience)},
              [world, reportId = report.reportId, onReply = std::move(onReply)](const std::string& reply) {
                // "ok" or a player error: either is the server's last word on this report.
                forget(world->prefs(), reportId);
                if (reply != "ok") engine::log::line("match report refused: " + reply);
                if (onReply) onReply(reply);
              },
              false, &net);
}

}  // namespace

std::string matchReportDamage(double damage) {
  // Whole hundredths in integers: independent of the C locale, and the server accepts at most
  // two decimals. Negative or non-finite totals are not damage; they go out as 0.
  if (!std::isfinite(damage) || damage < 0) damage = 0;
  const long long hundredths = std::llround(damage * 100.0);
  std::string text = std::to_string(hundredths / 100);
  const long long fraction = hundredths % 100;
  if (fraction != 0) {
    text += '.';
    text += char('0' + fraction / 10);
    if (fraction % 10 != 0) text += char('0' + fraction % 10);
  }
  return text;
}

std::vector<PendingMatchReport> pendingMatchReports(const engine::Prefs& prefs) {
  std::vector<PendingMatchReport> reports;
  std::istringstream lines(prefs.getString(kPendingKey));
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> parts = engine::split(line, ' ');
    if (parts.size() != 6 || !isReportId(parts[0])) continue;
    const auto player = engine::parseInt(parts[1]), placement = engine::parseInt(parts[2]),
               kills = engine::parseInt(parts[3]), experience = engine::parseInt(parts[5]);
    if (!player || !placement || !kills || !experience || parts[4].empty()) continue;
    reports.push_back({parts[0], *player, *placement, *kills, parts[4], *experience});
  }
  return reports;
}

bool reportMatch(const MatchResult& result, std::function<void(const std::string& reply)> onReply) {
  if (!mainnet::ins) {
    engine::log::warn("reportMatch: no web client, the match is not reported");
    return false;
  }
  mainnet& net = *mainnet::ins;
  engine::Prefs& prefs = net.world().prefs();
  const int id = playerAccount::storedId(prefs);
  if (id <= 0) return false;  // no account to count it for
  const PendingMatchReport report{newReportId(), id, result.placement, result.kills, matchReportDamage(result.damage),
                                  result.experience};
  // Stored before it goes out: from here on a quit or a crash cannot lose it.
  std::vector<PendingMatchReport> reports = pendingMatchReports(prefs);
  reports.push_back(report);
  keep(prefs, reports);
  send(net, report, std::move(onReply));
  return true;
}

void sendPendingMatchReports(mainnet& net) {
  const std::vector<PendingMatchReport> reports = pendingMatchReports(net.world().prefs());
  if (!reports.empty()) engine::log::line("sending " + std::to_string(reports.size()) + " match report(s) of an earlier run");
  for (const PendingMatchReport& report : reports) send(net, report, nullptr);
}

}  // namespace kestrune
