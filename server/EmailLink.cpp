// The two uses of "regemail.php": mailing a confirmation code and confirming it.
#include <cstdio>
#include <utility>

#include "server/Endpoints.h"
#include "server/Replies.h"
#include "server/Validation.h"

namespace kestrune::server {
namespace {

using namespace replies;

constexpr std::int64_t secondsPerDay = 86400;

}  // namespace

// Ties a code to one address and one account under the server's key. sendCode stores the result
// and confirmCode recomputes it, so both must pass the same normalised address and id. The key
// matters because there are only a million codes, few enough to try them all against a plain hash.
Bytes Endpoints::codeMac(std::string_view code, std::string_view address, std::int64_t id) const {
  // NUL separators: none of the three parts can contain one, so no two inputs share a message.
  std::string message(code);
  message += '\0';
  message += address;
  message += '\0';
  message += std::to_string(id);
  return hmacSha256(macKey_, message);
}

// The fields present choose the path: sendemail alone mails a code, email with emailcode confirms
// one. Any other mix, such as sendemail with emailcode, gets a 400.
EndpointReply Endpoints::registerEmail(const Form& form, const EndpointRequest& request) {
  auto idField = form.get("myid");
  if (!idField || !parseBoundedInteger(*idField, 0, 2147483647)) {
    return badField("myid");
  }
  auto send = form.get("sendemail");
  auto address = form.get("email");
  auto code = form.get("emailcode");
  bool sending = send && !address && !code;
  bool confirming = !send && address && code;
  if (!sending && !confirming) {
    return failure(400, "expected sendemail, or email and emailcode");
  }
  auto id = parsePlayerId(*idField);
  // An empty id is refused in here as well, so *id below always holds a value. Ownership comes
  // before the address check, so other devices learn nothing about the address.
  if (auto refused = refuseUnlessOwner(id, request, "regemail.php")) return *refused;
  auto normal = normaliseEmail(sending ? *send : *address);
  if (!normal) return text(invalidAddress);
  return sending ? sendCode(*id, *normal, request) : confirmCode(*id, *normal, *code);
}

// Reserves the send and stores the code in one transaction, mails only after the commit, and gives
// the reservation back if mailing fails. Mailing outside the transaction keeps a slow mail server
// from holding up other writers.
EndpointReply Endpoints::sendCode(std::int64_t id, std::string_view address,
                                  const EndpointRequest& request) {
  auto number = randomBetween(0, 999999);
  if (!number) return storageFailure("regemail.php", "no random number for the code");
  char code[8];
  // Zero padding turns 42 into "000042", since confirmCode accepts exactly six digits.
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(*number));

  const std::int64_t now = options_.clock();
  const std::int64_t windowStart = now - options_.sendLimits.windowSeconds;
  bool limited = false;
  // The send is reserved inside the transaction that checks the limits (so parallel sends cannot
  // all slip under them) and released again when the mail could not go out: only sent mails
  // count, and a mail outage locks nobody out.
  auto nonce = randomBetween(1, 2147483647);
  if (!nonce) return storageFailure("regemail.php", "no random number for the send");
  bool ok = database_.write([&](Connection& c) {
    // Forget old sends and long-dead codes: the addresses in them are kept no longer than needed.
    auto pruneSends = c.prepare("DELETE FROM code_sends WHERE sent_at <= ?1");
    // The same boundary as the counts below: with a window of 3600 and now at 10000, a send at
    // 6400 is dropped and one at 6401 still counts.
    pruneSends.bind(1, windowStart);
    auto pruneCodes = c.prepare("DELETE FROM email_codes WHERE expires_at <= ?1");
    // Codes outlive their expiry by a day, so a late attempt can still be told that the code
    // expired and not that there is none.
    pruneCodes.bind(1, now - secondsPerDay);
    if (!pruneSends.run() || !pruneCodes.run()) return false;
    const SendLimits& limits = options_.sendLimits;
    const char* count = "SELECT count(*) FROM code_sends WHERE sent_at > ?1 AND ";
    auto byPair = c.prepare(std::string(count) + "email = ?2 AND account_id = ?3");
    byPair.bind(1, windowStart).bind(2, address).bind(3, id);
    auto byAddress = c.prepare(std::string(count) + "email = ?2");
    byAddress.bind(1, windowStart).bind(2, address);
    auto byAccount = c.prepare(std::string(count) + "account_id = ?2");
    byAccount.bind(1, windowStart).bind(2, id);
    auto byClient = c.prepare(std::string(count) + "client = ?2");
    byClient.bind(1, windowStart).bind(2, request.clientAddress);
    // perAddress caps one address paired with one account; perAddressAllAccounts caps the address
    // whichever account asks.
    const std::pair<Statement*, int> counts[] = {{&byPair, limits.perAddress},
                                                 {&byAddress, limits.perAddressAllAccounts},
                                                 {&byAccount, limits.perAccount},
                                                 {&byClient, limits.perClient}};
    for (const auto& [query, limit] : counts) {
      if (query->step() != Statement::Step::row) return false;
      // This send is not recorded yet, hence >=: a limit of 3 lets through sends that find 0, 1 or
      // 2 earlier ones and refuses the fourth.
      if (query->columnInt(0) >= limit) limited = true;
    }
    // True commits the pruning and keeps a refusal apart from a storage failure. Nothing is
    // recorded, so refused tries do not prolong the wait.
    if (limited) return true;
    // One pending code per account and address: a new one replaces the old with fresh attempts;
    // the send limits bound how many guesses that can buy.
    auto store = c.prepare(
        "INSERT INTO email_codes(account_id, email, code_mac, expires_at, attempts, used) "
        "VALUES(?1, ?2, ?3, ?4, 0, 0) "
        "ON CONFLICT(account_id, email) DO UPDATE SET code_mac = excluded.code_mac, "
        "expires_at = excluded.expires_at, attempts = 0, used = 0");
    store.bind(1, id).bind(2, address).bindBlob(3, codeMac(code, address, id))
        .bind(4, now + options_.codeLifetimeSeconds);
    auto record = c.prepare(
        "INSERT INTO code_sends(sent_at, email, account_id, client, nonce) "
        "VALUES(?1, ?2, ?3, ?4, ?5)");
    record.bind(1, now).bind(2, address).bind(3, id).bind(4, request.clientAddress)
        .bind(5, static_cast<std::int64_t>(*nonce));
    return store.run() && record.run();
  });
  if (!ok) return storageFailure("regemail.php");
  if (limited) return text(tooManySends);

  Mail mail;
  mail.from = options_.mailFrom;
  mail.to = std::string(address);
  mail.subject = "Your Kestrune confirmation code";
  // The division rounds down, so the mail never promises more time than the code has: 150 seconds
  // reads as 2 minutes.
  mail.body = "Your Kestrune confirmation code is " + std::string(code) + ".\r\n" +
              "It is valid for " + std::to_string(options_.codeLifetimeSeconds / 60) +
              " minutes. If you did not ask for it, ignore this mail.\r\n";
  if (!mailer_.send(mail)) {
    // The nonce singles out this reservation among sends with the same time, address and account.
    // If the delete fails, the send keeps counting until its window has passed.
    bool released = database_.write([&](Connection& c) {
      auto release = c.prepare("DELETE FROM code_sends WHERE nonce = ?1");
      release.bind(1, static_cast<std::int64_t>(*nonce));
      return release.run();
    });
    log("level=error endpoint=regemail.php cause=\"a confirmation mail could not be sent\" "
        "account=" + std::to_string(id) + (released ? "" : " released=no"));
    return failure(500, "mail could not be sent, please retry");
  }
  return text("ok");
}

// Checks and spends the code in one write transaction. The body returns false only for storage
// trouble; a refusal sets outcome and returns true, so that its changes are committed.
EndpointReply Endpoints::confirmCode(std::int64_t id, std::string_view address,
                                     std::string_view code) {
  bool wellFormed = code.size() == 6 && code.find_first_not_of("0123456789") == std::string_view::npos;
  // Malformed input is turned away before the database, so it uses up no attempt.
  if (!wellFormed) return text(wrongCode);
  enum class Outcome { none, wrong, expired, exhausted, linked } outcome = Outcome::none;
  std::int64_t owner = 0;
  std::optional<std::string> switchSecret;
  const std::int64_t now = options_.clock();
  bool ok = database_.write([&](Connection& c) {
    auto pending = c.prepare(
        "SELECT code_mac, expires_at, attempts FROM email_codes "
        "WHERE account_id = ?1 AND email = ?2 AND used = 0");
    pending.bind(1, id).bind(2, address);
    auto step = pending.step();
    if (step == Statement::Step::error) return false;
    if (step == Statement::Step::done) return true;  // Outcome::none
    // Tested before the code itself, so even the right code fails once the attempts are gone: with
    // a maximum of 5, the sixth try is refused after five wrong ones.
    if (pending.columnInt(2) >= options_.maxCodeAttempts) {
      outcome = Outcome::exhausted;
      return true;
    }
    if (pending.columnInt(1) <= now) {
      outcome = Outcome::expired;
      return true;
    }
    if (!constantTimeEqual(pending.columnBlob(0), codeMac(code, address, id))) {
      outcome = Outcome::wrong;
      auto count = c.prepare(
          "UPDATE email_codes SET attempts = attempts + 1 WHERE account_id = ?1 AND email = ?2");
      count.bind(1, id).bind(2, address);
      // The result must be true here, as a rollback would undo the count and leave guessing
      // unlimited.
      return count.run();
    }
    // Spend the code in one conditional update: only a caller that flips used from 0 wins.
    auto spend = c.prepare(
        "UPDATE email_codes SET used = 1 WHERE account_id = ?1 AND email = ?2 AND used = 0 "
        "AND attempts < ?3 AND expires_at > ?4");
    spend.bind(1, id).bind(2, address).bind(3, options_.maxCodeAttempts).bind(4, now);
    if (!spend.run()) return false;
    if (c.changes() != 1) return true;  // Outcome::none
    auto lookup = c.prepare("SELECT id FROM accounts WHERE email = ?1");
    lookup.bind(1, address);
    step = lookup.step();
    if (step == Statement::Step::error) return false;
    // An address that already has an account keeps it: if account 7 confirms an address held by
    // account 3, neither row changes and the reply is "ok/3".
    if (step == Statement::Step::row) {
      owner = lookup.columnInt(0);
    } else {
      auto link = c.prepare("UPDATE accounts SET email = ?1 WHERE id = ?2");
      link.bind(1, address).bind(2, id);
      // No changed row means the account does not exist. Failing rolls back the spent code too, so
      // it stays usable.
      if (!link.run() || c.changes() != 1) return false;
      owner = id;
    }
    if (owner != id) {
      // The device proved it reads this address's mail: it may act for the owning account now.
      switchSecret = issueDeviceSecret(c, owner);
      if (!switchSecret) return false;
    }
    outcome = Outcome::linked;
    return true;
  });
  if (!ok) return storageFailure("regemail.php");
  switch (outcome) {
    case Outcome::none: return text(noCode);
    case Outcome::wrong: return text(wrongCode);
    case Outcome::expired: return text(expiredCode);
    case Outcome::exhausted: return text(tooManyAttempts);
    case Outcome::linked: break;
  }
  EndpointReply reply = text("ok/" + std::to_string(owner));
  // Added only when the device switches accounts, and after the commit, so the game never receives
  // a secret that was not stored.
  if (switchSecret) reply.headers.emplace_back(std::string(deviceSecretHeader), *switchSecret);
  return reply;
}

}  // namespace kestrune::server
