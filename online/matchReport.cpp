#include "online/matchReport.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/util/Log.h"
#include "online/mainnet.h"
#include "online/playerAccount.h"

namespace kestrune {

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

bool reportMatch(const MatchResult& result, std::function<void(const std::string& reply)> onReply) {
  if (!mainnet::ins) {
    engine::log::warn("reportMatch: no web client, the match is not reported");
    return false;
  }
  mainnet& net = *mainnet::ins;
  const int id = playerAccount::storedId(net.world().prefs());
  if (id <= 0) return false;  // no account to count it for
  net.Connect("reportmatch.php", {"myid", "placement", "kills", "damage", "experience"},
              {std::to_string(id), std::to_string(result.placement), std::to_string(result.kills),
               matchReportDamage(result.damage), std::to_string(result.experience)},
              [onReply = std::move(onReply)](const std::string& reply) {
                if (reply != "ok") engine::log::line("match report refused: " + reply);
                if (onReply) onReply(reply);
              },
              false);
  return true;
}

}  // namespace kestrune
