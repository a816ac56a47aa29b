// Every endpoint's success and error replies, through real HTTP on a real server.
#include <gtest/gtest.h>


#include <set>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

// Sends forms to a running server and compares status and body with the expected replies. The
// fixture starts a server and two named accounts, me and other, whose ids and secrets the requests
// use. A large table covers single requests, a raw HTTP client sends bodies that are not proper
// forms, and the remaining tests follow new ids and match reports over several calls. State builds
// up within a test, since names, totals, spent report ids and the report allowance stay on the
// server, so the order of requests matters; the profile from getinfo shows what was really stored.
constexpr const char* notSignedIn = "This device is not signed in to this account";
constexpr const char* implausible = "The match report is not plausible";
constexpr const char* badLength = "The username must be 3 to 16 characters long";
constexpr const char* badCharacters = "The username may contain only letters, digits, _ - and .";

// Gives the server a known version number, so that the reply of getversion can be compared with a
// fixed text.
ServerOptions withVersion(std::int64_t version) {
  ServerOptions options;
  options.newestVersion = version;
  return options;
}

// Sets up a server of version 7 with the accounts Alpha and Charlie before each test. The checks
// here are EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor
// cannot do with a value.
class EndpointsTest : public ::testing::Test {
 protected:
  EndpointsTest() : server(withVersion(7)) {
    me = server.makePlayer();
    other = server.makePlayer();
    EXPECT_EQ(server.post("/setname.php", {{"myid", id(me)}, {"username", "Alpha"}}, me.secret).body,
              "ok/Alpha");
    EXPECT_EQ(server.post("/setname.php", {{"myid", id(other)}, {"username", "Charlie"}},
                          other.secret).body,
              "ok/Charlie");
  }
  // Form fields are text, so ids are turned into strings here before they are sent or compared.
  static std::string id(const Player& p) { return std::to_string(p.id); }

  // Declared before the players, so it is also built first; the constructor body then fills both
  // players from the running server.
  ServerFixture server;
  Player me;
  Player other;
};

// Accepts plain decimal digits without a leading zero, so an empty text, 0, 007, +5 and -5 all
// fail. It does not check the size of the number; the test of new ids does that.
bool isPositiveNumber(const std::string& text) {
  return !text.empty() && text[0] != '0' &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// Compares a body with the small pattern language of the table. A lone star has an empty tail and
// so matches any body, while an empty pattern matches only an empty body.
bool matches(const std::string& body, const std::string& pattern) {
  if (pattern == "#") return isPositiveNumber(body);
  if (!pattern.empty() && pattern[0] == '*') {
    std::string tail = pattern.substr(1);
    // The length is checked first, because a body shorter than the tail would make the start
    // position of compare wrap around.
    return body.size() >= tail.size() && body.compare(body.size() - tail.size(), tail.size(), tail) == 0;
  }
  return body == pattern;
}

// Which secret goes with a request, seen from the account me: its own, an empty string, a
// well-formed one that was never handed out, or the one of the second account.
enum class Secret { mine, none, wrong, others };

// One request with its expected reply. In this table a refusal worded for the player comes with
// status 200, a form with bad or missing fields with 400, and an unknown path with 404, so a row
// has to state both status and body.
struct Case {
  const char* what;
  const char* path;
  // A placeholder is replaced only when it is the whole value, because the ids are not known until
  // the server has handed them out.
  Fields fields;  // "$me" and "$other" stand for the two players' ids
  Secret secret;
  int status;
  std::string body;  // the whole body; "*x" = any body ending in x, "#" = a positive number
};

TEST_F(EndpointsTest, EveryEndpointAnswersItsSuccessAndErrorReplies) {
  // One character more than the 16 allowed.
  const std::string longName(17, 'n');
  // The rows run in this order against the same two accounts. The first accepted name turns Alpha
  // into Bravo.2-x_, and sending it again must not count as taken by oneself. Charlie belongs to
  // the other account and is refused in either case of letters. Only one match report is meant to
  // be accepted, and the final profile check relies on that, so a new row with a valid report or
  // name changes the totals or the name expected there.
  const std::vector<Case> cases = {
      {"connectivity check", "/checknet.php", {}, Secret::none, 200, "ok"},
      {"version", "/getversion.php", {}, Secret::none, 200, "7"},
      {"version ignores extra fields", "/getversion.php", {{"x", "1"}}, Secret::none, 200, "7"},
      {"new id", "/makeid.php", {{"doid", "1"}}, Secret::none, 200, "#"},
      {"makeid without doid", "/makeid.php", {}, Secret::none, 400, "bad or missing field: doid"},
      {"makeid with doid 2", "/makeid.php", {{"doid", "2"}}, Secret::none, 400, "*doid"},
      {"profile", "/getinfo.php", {{"myid", "$me"}}, Secret::none, 200, "Alpha/0/0/0/0/0"},
      {"profile of an unknown id", "/getinfo.php", {{"myid", "2147483647"}}, Secret::none, 200, ""},
      {"profile of another unknown id", "/getinfo.php", {{"myid", "1"}}, Secret::none, 200, ""},
      {"profile without id", "/getinfo.php", {}, Secret::none, 400, "*myid"},
      {"profile of id 0", "/getinfo.php", {{"myid", "0"}}, Secret::none, 400, "*myid"},
      {"profile of a signed id", "/getinfo.php", {{"myid", "-5"}}, Secret::none, 400, "*myid"},
      {"profile with SQL for id", "/getinfo.php", {{"myid", "1 OR 1=1"}}, Secret::none, 400, "*myid"},
      {"profile id beyond 32 bits", "/getinfo.php", {{"myid", "4294967296"}}, Secret::none, 400, "*myid"},
      {"name", "/setname.php", {{"myid", "$me"}, {"username", "Bravo.2-x_"}}, Secret::mine, 200, "ok/Bravo.2-x_"},
      {"same name again", "/setname.php", {{"myid", "$me"}, {"username", "Bravo.2-x_"}}, Secret::mine, 200, "ok/Bravo.2-x_"},
      {"name taken", "/setname.php", {{"myid", "$me"}, {"username", "Charlie"}}, Secret::mine, 200, "This username is taken"},
      {"name taken in other case", "/setname.php", {{"myid", "$me"}, {"username", "cHARLIE"}}, Secret::mine, 200, "This username is taken"},
      {"name too short", "/setname.php", {{"myid", "$me"}, {"username", "ab"}}, Secret::mine, 200, badLength},
      {"name too long", "/setname.php", {{"myid", "$me"}, {"username", longName}}, Secret::mine, 200, badLength},
      {"name with slash", "/setname.php", {{"myid", "$me"}, {"username", "a/b/c"}}, Secret::mine, 200, badCharacters},
      {"name with control", "/setname.php", {{"myid", "$me"}, {"username", "ab\x01" "cd"}}, Secret::mine, 200, badCharacters},
      {"name with line break", "/setname.php", {{"myid", "$me"}, {"username", "ab\ncd"}}, Secret::mine, 200, badCharacters},
      {"name with SQL", "/setname.php", {{"myid", "$me"}, {"username", "x' OR '1'='1"}}, Secret::mine, 200, badCharacters},
      {"name not ASCII", "/setname.php", {{"myid", "$me"}, {"username", "R\xc3\xb6" "bot"}}, Secret::mine, 200, badCharacters},
      {"name without secret", "/setname.php", {{"myid", "$me"}, {"username", "Delta"}}, Secret::none, 200, notSignedIn},
      {"name with wrong secret", "/setname.php", {{"myid", "$me"}, {"username", "Delta"}}, Secret::wrong, 200, notSignedIn},
      {"name with another's secret", "/setname.php", {{"myid", "$me"}, {"username", "Delta"}}, Secret::others, 200, notSignedIn},
      {"name for id 0", "/setname.php", {{"myid", "0"}, {"username", "Delta"}}, Secret::mine, 200, notSignedIn},
      {"name without username", "/setname.php", {{"myid", "$me"}}, Secret::mine, 400, "*username"},
      {"name without id", "/setname.php", {{"username", "Delta"}}, Secret::mine, 400, "*myid"},
      {"send code", "/regemail.php", {{"myid", "$me"}, {"sendemail", "Me@Example.com"}}, Secret::mine, 200, "ok"},
      {"send code to SQL-looking address", "/regemail.php", {{"myid", "$me"}, {"sendemail", "o'hara--@example.com"}}, Secret::mine, 200, "ok"},
      {"send code without secret", "/regemail.php", {{"myid", "$me"}, {"sendemail", "me@example.com"}}, Secret::none, 200, notSignedIn},
      {"send code with another's secret", "/regemail.php", {{"myid", "$me"}, {"sendemail", "me@example.com"}}, Secret::others, 200, notSignedIn},
      {"send code to no address", "/regemail.php", {{"myid", "$me"}, {"sendemail", "not-an-address"}}, Secret::mine, 200, "Please enter a valid e-mail address"},
      {"send code with header injection", "/regemail.php", {{"myid", "$me"}, {"sendemail", "a@example.com\r\nBcc: b@example.com"}}, Secret::mine, 200, "Please enter a valid e-mail address"},
      {"send and confirm at once", "/regemail.php", {{"myid", "$me"}, {"sendemail", "a@example.com"}, {"email", "a@example.com"}}, Secret::mine, 400, "*"},
      {"confirm without pending code", "/regemail.php", {{"myid", "$me"}, {"email", "x@example.com"}, {"emailcode", "123456"}}, Secret::mine, 200, "There is no valid code for this address, please request one"},
      {"confirm a code that is no code", "/regemail.php", {{"myid", "$me"}, {"email", "x@example.com"}, {"emailcode", "12ab56"}}, Secret::mine, 200, "The code is wrong"},
      {"confirm without secret", "/regemail.php", {{"myid", "$me"}, {"email", "x@example.com"}, {"emailcode", "123456"}}, Secret::none, 200, notSignedIn},
      {"regemail without id", "/regemail.php", {{"sendemail", "x@example.com"}}, Secret::mine, 400, "*myid"},
      {"match report", "/reportmatch.php", {{"myid", "$me"}, {"placement", "1"}, {"kills", "4"}, {"damage", "120.5"}, {"experience", "30"}}, Secret::mine, 200, "ok"},
      {"match report with a short id", "/reportmatch.php", {{"myid", "$me"}, {"reportid", "abc123"}, {"placement", "2"}, {"kills", "0"}, {"damage", "1"}, {"experience", "3"}}, Secret::mine, 400, "*reportid"},
      {"match report with an id in capitals", "/reportmatch.php", {{"myid", "$me"}, {"reportid", std::string(32, 'A')}, {"placement", "2"}, {"kills", "0"}, {"damage", "1"}, {"experience", "3"}}, Secret::mine, 400, "*reportid"},
      {"match report without secret", "/reportmatch.php", {{"myid", "$me"}, {"placement", "1"}, {"kills", "4"}, {"damage", "1"}, {"experience", "3"}}, Secret::none, 200, notSignedIn},
      {"match with too many kills", "/reportmatch.php", {{"myid", "$me"}, {"placement", "1"}, {"kills", "100"}, {"damage", "1"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"kills beyond the robots that fell first", "/reportmatch.php", {{"myid", "$me"}, {"placement", "50"}, {"kills", "51"}, {"damage", "1"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"placement 0", "/reportmatch.php", {{"myid", "$me"}, {"placement", "0"}, {"kills", "0"}, {"damage", "1"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"negative damage", "/reportmatch.php", {{"myid", "$me"}, {"placement", "2"}, {"kills", "0"}, {"damage", "-1"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"damage with three decimals", "/reportmatch.php", {{"myid", "$me"}, {"placement", "2"}, {"kills", "0"}, {"damage", "1.125"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"damage not a number", "/reportmatch.php", {{"myid", "$me"}, {"placement", "2"}, {"kills", "0"}, {"damage", "nan"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"too much experience", "/reportmatch.php", {{"myid", "$me"}, {"placement", "2"}, {"kills", "0"}, {"damage", "1"}, {"experience", "100001"}}, Secret::mine, 200, implausible},
      {"match without kills", "/reportmatch.php", {{"myid", "$me"}, {"placement", "2"}, {"damage", "1"}, {"experience", "3"}}, Secret::mine, 200, implausible},
      {"unknown endpoint", "/admin.php", {}, Secret::none, 404, "unknown endpoint"},
      {"endpoint below a folder", "/x/checknet.php", {}, Secret::none, 404, "unknown endpoint"},
      {"repeated field", "/getinfo.php", {{"myid", "$me"}, {"myid", "$other"}}, Secret::none, 400, "malformed form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is const, so the ids are filled into a copy of the fields.
    Fields fields = c.fields;
    for (auto& [name, value] : fields) {
      if (value == "$me") value = id(me);
      if (value == "$other") value = id(other);
    }
    // The wrong secret has the length and the characters of a real one, so its row tests the
    // lookup and not the format.
    std::string secret = c.secret == Secret::mine     ? me.secret
                         : c.secret == Secret::others ? other.secret
                         : c.secret == Secret::wrong  ? std::string(64, 'a')
                                                      : std::string();
    Reply reply = server.post(c.path, fields, secret);
    // EXPECT lets the remaining rows run after a mismatch, and the trace above names the row that
    // failed.
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(matches(reply.body, c.body)) << "body: " << reply.body;
  }
  // Nothing above may have changed the other account, and the one accepted report counts.
  EXPECT_EQ(server.post("/getinfo.php", {{"myid", id(other)}}).body, "Charlie/0/0/0/0/0");
  // The values are experience 30, 1 win, 4 kills, damage 120.5 and 1 game, exactly the one
  // accepted report. Any refused report that had been stored would raise the last number above 1.
  EXPECT_EQ(server.post("/getinfo.php", {{"myid", id(me)}}).body, "Bravo.2-x_/30/1/4/120.5/1");
}

TEST_F(EndpointsTest, MalformedRequestsGetShortRepliesWithErrorStatus) {
  // The helper server.post takes names and values, so it cannot express a broken body; this client
  // sends the bytes and the content type as they stand.
  httplib::Client client("127.0.0.1", server.port());
  struct Raw {
    const char* what;
    std::string body;
    const char* contentType;
    int status;
  };
  // The rows separate three kinds of refusal: 400 for a form that cannot be read or breaks a field
  // limit, 413 for a body that is too large as a whole, and 415 for another media type. With 2000
  // digits the value is too long but the body still passes; with 20000 the body itself is refused.
  // The last row is the counterpart that must succeed, because media types ignore case and may
  // carry a charset.
  const std::vector<Raw> raws = {
      {"bad escape", "myid=%zz", "application/x-www-form-urlencoded", 400},
      {"cut escape", "myid=1%4", "application/x-www-form-urlencoded", 400},
      {"field without value sign", "myid", "application/x-www-form-urlencoded", 400},
      {"empty field name", "=1", "application/x-www-form-urlencoded", 400},
      {"NUL byte", "myid=1%00", "application/x-www-form-urlencoded", 400},
      {"too many fields", [] {
         std::string b;
         // Builds f0=1&f1=1 and so on up to f39=1; the ampersand is left out before the first
         // field.
         for (int i = 0; i < 40; ++i) b += (i ? "&f" : "f") + std::to_string(i) + "=1";
         return b;
       }(), "application/x-www-form-urlencoded", 400},
      {"oversized value", "myid=" + std::string(2000, '1'), "application/x-www-form-urlencoded", 400},
      {"oversized body", "myid=" + std::string(20000, '1'), "application/x-www-form-urlencoded", 413},
      {"not a form", "{\"myid\": 1}", "application/json", 415},
      {"media type in capitals with a charset", "myid=" + id(me),
       "Application/X-WWW-Form-Urlencoded; charset=UTF-8", 200},
  };
  for (const Raw& raw : raws) {
    SCOPED_TRACE(raw.what);
    auto result = client.Post("/getinfo.php", raw.body, raw.contentType);
    // The client gives an empty result when the connection fails, and reading a status from it
    // would be invalid.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, raw.status);
    EXPECT_FALSE(result->body.empty());
    // The bound also holds for the accepted row, whose profile Alpha/0/0/0/0/0 has 15 characters.
    EXPECT_LT(result->body.size(), 64u);
  }
  // The path exists but takes only POST, so the reply is 405 and not the 404 of an unknown
  // endpoint.
  auto get = client.Get("/getinfo.php");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  // The server survives all of it.
  EXPECT_EQ(server.post("/checknet.php", {}).body, "ok");
}

TEST_F(EndpointsTest, NewIdsAreDistinctPositive32BitNumbersEachWithItsOwnSecret) {
  // The sets start with the two players of the fixture. Fifty more without a duplicate make 52,
  // while any repeated id or secret would leave a set smaller.
  std::set<std::int64_t> ids{me.id, other.id};
  std::set<std::string> secrets{me.secret, other.secret};
  for (int i = 0; i < 50; ++i) {
    Player p = server.makePlayer();
    EXPECT_GE(p.id, 1);
    // The largest signed 32-bit number.
    EXPECT_LE(p.id, 2147483647);
    EXPECT_EQ(p.secret.size(), 64u);
    // Only lower-case hexadecimal digits are allowed.
    EXPECT_EQ(p.secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    ids.insert(p.id);
    secrets.insert(p.secret);
  }
  EXPECT_EQ(ids.size(), 52u);
  EXPECT_EQ(secrets.size(), 52u);
  // Random, not counting: consecutive ids are far apart (a sequence would give gaps of 1).
  std::vector<std::int64_t> sorted(ids.begin(), ids.end());
  int adjacent = 0;
  // The set is already in ascending order, so neighbours can be compared directly, and each
  // comparison adds 0 or 1. The 52 ids have 51 gaps, which for random ids average about 40
  // million, so one below 1000 is rare. A counter would give 51 of them; up to two are tolerated
  // as chance.
  for (std::size_t i = 1; i < sorted.size(); ++i) adjacent += sorted[i] - sorted[i - 1] < 1000;
  EXPECT_LT(adjacent, 3);
}

TEST_F(EndpointsTest, MatchReportsAddUpInTheProfile) {
  auto report = [&](const char* placement, const char* kills, const char* damage, const char* xp) {
    return server.post("/reportmatch.php",
                       {{"myid", id(other)}, {"placement", placement}, {"kills", kills},
                        {"damage", damage}, {"experience", xp}},
                       other.secret).body;
  };
  EXPECT_EQ(report("3", "2", "10.5", "7"), "ok");
  EXPECT_EQ(report("1", "9", "0.25", "40"), "ok");
  // This report would be a win with nine kills, but its negative experience makes it implausible,
  // so none of its values may reach the totals.
  EXPECT_EQ(report("1", "9", "0.25", "-1"), implausible);
  EXPECT_EQ(report("30", "0", "0", "0"), "ok");
  // Three reports count: experience 7 + 40 + 0 = 47, kills 2 + 9 + 0 = 11 and damage 10.5 + 0.25 +
  // 0 = 10.75. Only the second has placement 1, hence one win.
  auto parts = splitReply(server.post("/getinfo.php", {{"myid", id(other)}}).body);
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], "Charlie");
  EXPECT_EQ(parts[1], "47");     // experience
  EXPECT_EQ(parts[2], "1");      // wins
  EXPECT_EQ(parts[3], "11");     // kills
  EXPECT_EQ(parts[4], "10.75");  // damage
  EXPECT_EQ(parts[5], "3");      // games played
}

TEST_F(EndpointsTest, AReportIdIsCountedOnceHoweverOftenItArrives) {
  const std::string first(32, 'a');
  const std::string second = "0123456789abcdef0123456789abcdef";
  auto report = [&](const Player& p, const std::string& reportId, const char* kills) {
    Fields fields = {{"myid", id(p)}, {"placement", "2"}, {"kills", kills}, {"damage", "1"},
                     {"experience", "5"}};
    // An empty id leaves the field out altogether instead of sending it blank. Otherwise it goes
    // in right after myid.
    if (!reportId.empty()) fields.insert(fields.begin() + 1, {"reportid", reportId});
    return server.post("/reportmatch.php", fields, p.secret).body;
  };
  auto games = [&](const Player& p) {
    auto parts = splitReply(server.post("/getinfo.php", {{"myid", id(p)}}).body);
    // A reply without six parts, such as the empty one for an unknown id, gives a text that no
    // check expects, so the test fails without reading past the end.
    return parts.size() == 6 ? parts[5] + " games, " + parts[3] + " kills" : "no profile";
  };
  // Refused reports leave their id unspent.
  EXPECT_EQ(report(me, first, "99"), implausible);
  EXPECT_EQ(games(me), "0 games, 0 kills");
  EXPECT_EQ(report(me, first, "2"), "ok");
  // The answer was lost and the game sends the same report again: acknowledged, not counted.
  EXPECT_EQ(report(me, first, "2"), "ok");
  // The kills differ, but the id alone decides: the report is acknowledged and the first value, 2,
  // stays.
  EXPECT_EQ(report(me, first, "3"), "ok");
  EXPECT_EQ(games(me), "1 games, 2 kills");
  EXPECT_EQ(report(me, second, "1"), "ok");
  EXPECT_EQ(games(me), "2 games, 3 kills");
  // Ids belong to their account; a report without an id is counted every time.
  EXPECT_EQ(report(other, first, "4"), "ok");
  EXPECT_EQ(report(other, "", "1"), "ok");
  EXPECT_EQ(report(other, "", "1"), "ok");
  EXPECT_EQ(games(other), "3 games, 6 kills");
  EXPECT_EQ(games(me), "2 games, 3 kills");
}

TEST_F(EndpointsTest, MatchReportsArePacedPerAccountAndARepeatCostsNothing) {
  // Returns the whole reply, since a paced report is recognised by its status 429.
  auto report = [&](const Player& p, const std::string& reportId) {
    return server.post("/reportmatch.php",
                       {{"myid", id(p)}, {"reportid", reportId}, {"placement", "2"},
                        {"kills", "1"}, {"damage", "1"}, {"experience", "5"}},
                       p.secret);
  };
  auto reportId = [](int n) {
    std::string text = std::to_string(n);
    // Pads with zeros on the left to the 32 characters a report id needs: 3 becomes 31 zeros and a
    // 3. Different numbers give different ids, and digits are valid in them.
    return std::string(32 - text.size(), '0') + text;
  };
  // A burst of three, then one per 15 seconds.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report(me, reportId(i)).body, "ok") << i;
  Reply paced = report(me, reportId(3));
  EXPECT_EQ(paced.status, 429);
  EXPECT_EQ(paced.body, "too many match reports, please retry later");
  // A report already counted is acknowledged again without using up the allowance...
  EXPECT_EQ(report(me, reportId(0)).body, "ok");
  // ...and the allowance is the account's own.
  EXPECT_EQ(report(other, reportId(3)).body, "ok");
  server.now += 14;
  // One second short of the 15. The refused try must not restart the wait, because the next second
  // is enough.
  EXPECT_EQ(report(me, reportId(3)).status, 429);
  server.now += 1;
  // The refusals have not spent this id, so a client can repeat the same report until it is taken.
  EXPECT_EQ(report(me, reportId(3)).body, "ok");
  // Fifteen seconds bring back one report and not the whole burst, so the next new id is refused
  // again.
  EXPECT_EQ(report(me, reportId(4)).status, 429);
  auto parts = splitReply(server.post("/getinfo.php", {{"myid", id(me)}}).body);
  ASSERT_EQ(parts.size(), 6u);
  // Ids 0, 1 and 2 from the burst and id 3 after the wait; the repeat of id 0 and the refused
  // tries add nothing.
  EXPECT_EQ(parts[5], "4");
}

}  // namespace
}  // namespace kestrune::server::test
