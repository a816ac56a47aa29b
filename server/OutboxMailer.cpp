/*
 * Builds the text of a mail and stores it as a file in a directory. send writes and syncs the text
 * under a hidden temporary name and renames it last, so a file ending in .eml is complete; the
 * failure paths after the file is opened remove the temporary one.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "server/Crypto.h"
#include "server/Mailer.h"

namespace kestrune::server {

std::string formatMail(const Mail& mail) {
  char date[64] = {};
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  std::string text;
  text += "From: " + mail.from + "\r\n";
  text += "To: " + mail.to + "\r\n";
  text += "Subject: " + mail.subject + "\r\n";
  text += std::string("Date: ") + date + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=utf-8\r\n";
  text += "\r\n";
  text += mail.body;
  return text;
}

namespace {

class OutboxMailer : public Mailer {
 public:
  explicit OutboxMailer(std::string directory) : directory_(std::move(directory)) {}

  bool send(const Mail& mail) override {
    auto suffix = randomBytes(8);
    if (!suffix) return false;
    // Nanosecond time first so that a directory listing sorts mails in the order they were made.
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    char stamp[32];
    // Padded with zeros to 20 digits, so that sorting the names as text also sorts them by time.
    std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(nanoseconds));
    std::string name = std::string(stamp) + "-" + toHex(*suffix);
    std::string temporary = directory_ + "/." + name + ".tmp";
    std::string final = directory_ + "/" + name + ".eml";
    // O_EXCL makes a name that already exists a failure instead of overwriting another mail.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text = formatMail(mail);
    std::size_t written = 0;
    // write may take only part of the text, so the loop goes on from the first byte not yet
    // written.
    while (written < text.size()) {
      ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n <= 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
      }
      written += static_cast<std::size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    // close stands before ok in the expression so that the descriptor is closed even when fsync
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), final.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  }

 private:
  std::string directory_;
};

}  // namespace

std::unique_ptr<Mailer> makeOutboxMailer(const std::string& directory) {
  return std::make_unique<OutboxMailer>(directory);
}

}  // namespace kestrune::server
