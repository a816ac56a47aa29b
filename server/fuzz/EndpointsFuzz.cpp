// libFuzzer target: the form parser and every endpoint handler, without the HTTP layer.
// Input layout: byte 0 picks the endpoint, byte 1 the device secret (none, the known account's,
// or the rest of the input's first line), the rest is the form body. "@@" in the body stands for
// the known account's id, so the fuzzer reaches past the id and secret checks.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/Form.h"
#include "server/Mailer.h"

using namespace kestrune::server;

namespace {

class NullMailer : public Mailer {
 public:
  bool send(const Mail& mail) override { return !mail.to.empty(); }
};

struct Harness {
  ServerOptions options;
  std::unique_ptr<Database> database;
  NullMailer mailer;
  std::unique_ptr<Endpoints> endpoints;
  std::string id;
  std::string secret;
  std::int64_t now = 1'800'000'000;
};

Harness* harness = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness = new Harness();
  // On tmpfs when there is one: every write transaction syncs, and the fuzzer makes many.
  std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  std::filesystem::path directory = base / ("kestrune-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  harness->options.databasePath = (directory / "fuzz.db").string();
  static std::filesystem::path created = directory;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(created, ignored);
  });
  harness->options.clock = [] { return harness->now; };
  harness->options.log = [](const std::string&) {};
  auto opened = Database::open(harness->options.databasePath, 2);
  if (!opened) {
    std::fprintf(stderr, "fuzz: %s\n", opened.error().c_str());
    std::abort();
  }
  harness->database = std::move(opened).value();
  harness->endpoints = std::make_unique<Endpoints>(harness->options, *harness->database,
                                                   harness->mailer, Bytes(32, 7));
  EndpointRequest make{"POST", "/makeid.php", "application/x-www-form-urlencoded", "doid=1", {},
                       "127.0.0.1"};
  EndpointReply reply = harness->endpoints->handle(make);
  harness->id = reply.body;
  harness->secret = reply.headers.at(0).second;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  (void)Form::parse(input, FormLimits{});
  if (size < 2) return 0;
  static const char* paths[] = {"/checknet.php", "/getversion.php", "/makeid.php",
                                "/getinfo.php",  "/regemail.php",   "/setname.php",
                                "/reportmatch.php", "/unknown.php"};
  EndpointRequest request;
  request.method = (data[0] & 0x80) ? "GET" : "POST";
  request.path = paths[data[0] % 8];
  request.contentType = (data[0] & 0x40) ? "text/plain" : "application/x-www-form-urlencoded";
  request.clientAddress = "127.0.0.1";
  std::string body = input.substr(2);
  if (data[1] % 3 == 1) request.deviceSecret = harness->secret;
  if (data[1] % 3 == 2) {
    auto line = body.find('\n');
    request.deviceSecret = body.substr(0, line);
    body = line == std::string::npos ? std::string() : body.substr(line + 1);
  }
  for (auto at = body.find("@@"); at != std::string::npos; at = body.find("@@", at)) {
    body.replace(at, 2, harness->id);
    at += harness->id.size();
  }
  request.body = body;
  EndpointReply reply = harness->endpoints->handle(request);
  if (reply.status < 200 || reply.status > 599) std::abort();
  // Every so often time moves on an hour, so send limits and code lifetimes keep turning over.
  if ((data[1] & 0xf0) == 0xf0) harness->now += 3601;
  return 0;
}
