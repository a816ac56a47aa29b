// https with certificate checks: a TLS server whose certificate nobody vouches for must be refused.
// The server is the system's openssl tool (installed with the CA certificates the client uses)
// with a self-signed certificate made for the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TestHttpServer.h"

namespace engine::testing {
namespace {

// Starts args[0], found through PATH, as a child process with its input and output on /dev/null,
// and returns its pid at once; the caller has to reap it with waitpid. If the program cannot be
// run, the child leaves with 127 through _exit, which skips the exit handlers and stream buffers
// copied from the test process.
pid_t launch(std::vector<std::string> args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Gives the exit code, or -1 when a signal ended the child; a program that is not installed shows
// up as 127.
int runToEnd(std::vector<std::string> args) {
  const pid_t pid = launch(std::move(args));
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool accepts(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

TEST(Https, AServerWithAnUntrustedCertificateIsRefused) {
  const auto dir = std::filesystem::temp_directory_path() / ("kestrune-https-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string key = (dir / "key.pem").string();
  const std::string cert = (dir / "cert.pem").string();
  ASSERT_EQ(runToEnd({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                      "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                      "subjectAltName=IP:127.0.0.1"}),
            0)
      << "openssl could not make a certificate";

  uint16_t port;
  {
    TestHttpServer probe;  // borrow a free port
    port = probe.port();
  }
  // The probe's block must have ended by now: its destructor closes the listener, which lets
  // openssl bind the same port.
  const pid_t server = launch({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", cert,
                               "-key", key, "-www", "-quiet"});
  ASSERT_GT(server, 0);
  World world;
  auto& client = world.ensureSystem<net::HttpClient>();
  std::optional<net::HttpResponse> result;
  const bool up = pumpUntil([] {}, [&] { return accepts(port); }, 5.0);
  if (up) {
    net::HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/checknet.php";
    request.timeoutSeconds = 5;
    client.send(request, [&](const net::HttpResponse& r) { result = r; });
    // Waits 8 s, longer than the request's own 5 s, so that a timeout can still arrive as a
    // response.
    pumpUntil([&] { client.poll(); }, [&] { return result.has_value(); }, 8.0);
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  std::filesystem::remove_all(dir);

  // Checked only after the server is reaped and the directory removed, because a failing ASSERT
  // returns from the test at once.
  ASSERT_TRUE(up) << "the TLS server did not start";
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->ok);
  // A refused connection or a timeout would also leave ok false, so the error text has to name the
  // certificate.
  EXPECT_NE(result->error.find("certificate"), std::string::npos) << result->error;
}

}  // namespace
}  // namespace engine::testing
