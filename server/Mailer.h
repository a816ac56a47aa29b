#pragma once
#include <memory>
#include <string>

namespace kestrune::server {

// One outgoing mail; the address has been validated (no line breaks can reach a header).
struct Mail {
  std::string from;
  std::string to;
  std::string subject;
  std::string body;
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // Delivers or stores the mail; false when it could not. Never logs the mail's content.
  [[nodiscard]] virtual bool send(const Mail& mail) = 0;
};

// Writes each mail as one .eml file into a directory an operator can read (mode 0600, written
// under a temporary name and renamed, so a reader never sees half a mail).
std::unique_ptr<Mailer> makeOutboxMailer(const std::string& directory);
// Sends through an SMTP server (libcurl), e.g. "smtp://127.0.0.1:25" or "smtps://host:465".
std::unique_ptr<Mailer> makeSmtpMailer(const std::string& url);

// The RFC 5322 text of a mail, lines ended with CRLF.
std::string formatMail(const Mail& mail);

}  // namespace kestrune::server
