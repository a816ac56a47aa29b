#pragma once
// Reports a finished match to the game server ("reportmatch.php"), so that the player's profile
// counts it. Call it once per match when the result is known (the result dialog does, when it
// fills itself). The report goes through mainnet and is repeated every second until the server
// answers, also across scene loads: leaving the battle right away loses nothing while the game
// keeps running.
#include <functional>
#include <string>

namespace kestrune {

struct MatchResult {
  int placement = 0;    // 1 for a win; robots left + 1 for a loss
  int kills = 0;        // robots the player destroyed
  double damage = 0;    // damage dealt by the player (hit points); sent rounded to 0.01
  int experience = 0;   // experience points the match gave
};

// Sends the report with the stored player id and device secret. `onReply` (may be empty) gets
// the server's answer: "ok", or a player error text such as an implausible report; it must not
// refer to anything that can be destroyed meanwhile (it may run after the battle has been left).
// Returns false, sending nothing, when this device has no player id yet or there is no web
// client.
bool reportMatch(const MatchResult& result, std::function<void(const std::string& reply)> onReply = nullptr);

// The damage as the report writes it: rounded to hundredths, no trailing zeros ("120.5", "7").
std::string matchReportDamage(double damage);

}  // namespace kestrune
