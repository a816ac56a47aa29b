/*
 * Sends mail over SMTP with libcurl. Each send formats the whole mail in memory and sets up a curl
 * handle of its own, which pulls the text through a read callback. The call blocks until the
 * transfer ends or times out, and reports only success or failure.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "server/Mailer.h"

namespace kestrune::server {
namespace {

struct Upload {
  std::string text;
  std::size_t offset = 0;
};

// Returning 0, once offset reaches the end of the text, tells curl that the mail is complete. With
// 20000 bytes and room for 16384, the calls return 16384, 3616 and 0.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  std::size_t room = size * count;
  std::size_t n = std::min(room, upload->text.size() - upload->offset);
  std::memcpy(buffer, upload->text.data() + upload->offset, n);
  upload->offset += n;
  return n;
}

class SmtpMailer : public Mailer {
 public:
  explicit SmtpMailer(std::string url) : url_(std::move(url)) {}

  bool send(const Mail& mail) override {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    Upload upload{formatMail(mail)};
    std::string from = "<" + mail.from + ">";
    std::string to = "<" + mail.to + ">";
    curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps curl from using signals for its timeouts, which does not mix with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Upgrade to TLS when the server offers it; smtps:// URLs are encrypted from the start.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);  // seconds
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);         // seconds
    CURLcode result = curl_easy_perform(curl);
    // curl does not copy the recipient list, so it must outlive the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
  }

 private:
  std::string url_;
};

}  // namespace

std::unique_ptr<Mailer> makeSmtpMailer(const std::string& url) {
  return std::make_unique<SmtpMailer>(url);
}

}  // namespace kestrune::server
