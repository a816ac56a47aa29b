#pragma once
// Reports a finished match to the game server ("reportmatch.php"), so that the player's profile
// counts it. Call it once per match when the result is known (the result dialog does, when it
// fills itself). The report goes through mainnet and is repeated every second until the server
// answers, also across scene loads: leaving the battle right away loses nothing.
//
// Reports are never lost: each one is written to the preferences store (key
// "pendingMatchReports") before it goes out and removed once the server has answered it. A
// report still unanswered when the game quits or is killed is sent again at the next start
// (`sendPendingMatchReports`, run once by the web client when it starts). Each report carries an
// id of its own ("reportid"), so a report whose first attempt arrived but whose answer was lost
// is counted once by the server however often it is sent.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/fwd.h"

namespace kestrune {

class mainnet;

struct MatchResult {
  int placement = 0;    // 1 for a win; robots left + 1 for a loss
  int kills = 0;        // robots the player destroyed
  double damage = 0;    // damage dealt by the player (hit points); sent rounded to 0.01
  int experience = 0;   // experience points the match gave
};

// Sends the report with the stored player id and device secret. `onReply` (may be empty) gets
// the server's answer: "ok", or a player error text such as an implausible report; it must not
// refer to anything that can be destroyed meanwhile (it may run after the battle has been left).
// Returns false, sending and storing nothing, when this device has no player id yet or there is
// no web client.
bool reportMatch(const MatchResult& result, std::function<void(const std::string& reply)> onReply = nullptr);

// Sends every report kept in the store from an earlier run, once each, through `net`.
void sendPendingMatchReports(mainnet& net);

// One report as it is kept until answered: the form's values, already written as text.
struct PendingMatchReport {
  std::string reportId;  // 32 lower-case hex digits, drawn for this report
  int playerId = 0;      // the account the match was played for
  int placement = 0;
  int kills = 0;
  std::string damage;    // as sent, see matchReportDamage
  int experience = 0;
};

// The reports kept in the store, oldest first; entries that cannot be read are skipped.
std::vector<PendingMatchReport> pendingMatchReports(const engine::Prefs& prefs);

// The damage as the report writes it: rounded to hundredths, no trailing zeros ("120.5", "7").
std::string matchReportDamage(double damage);

}  // namespace kestrune
