/*
 * Runs form posts through one libcurl multi handle that is driven from the frame loop. send builds
 * a Transfer and stores it under a new id, poll advances the sockets and reports what has
 * finished, and release gives the curl handles back. Failures to start are stored and reported by
 * poll as well, so a callback never runs inside send. Owners are checked both before the network
 * step and right before each callback.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <curl/curl.h>

#include "engine/core/Component.h"
#include "engine/util/Log.h"

namespace engine::net {
namespace {

CURLM* asMulti(void* multi) { return static_cast<CURLM*>(multi); }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The casts are needed because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A header line must stay one line: a break in a name or value would start a header of its own.
bool fitsOneHeaderLine(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set. A NUL would cut the line short where it
  // is passed on as a C string.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

// One request and everything curl points at while it runs. The map holds it by unique_ptr so its
// address stays fixed: curl keeps raw pointers to the object, its body and errorText.
struct HttpClient::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headerLines = nullptr;
  std::string body;          // curl reads the request body from here while the transfer runs
  Callback onDone;
  Ref<Component> owner;
  bool hasOwner = false;
  std::string startError;    // set when the transfer could not even be started
  HttpResponse response;
  char errorText[CURL_ERROR_SIZE] = {};

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    static_cast<Transfer*>(self)->response.body.append(data, size * count);
    // Any other count would make curl abort the transfer.
    return size * count;
  }

  // Gets one header line per call: "Content-Type: text/html" is stored as the pair Content-Type
  // and text/html. The blank line that ends the headers has no colon and is ignored.
  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto& response = static_cast<Transfer*>(self)->response;
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      response.headers.clear();  // an interim reply (100 Continue) came first: keep only the last
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      response.headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return size * count;
  }
};

HttpClient::HttpClient(World& world) : System(world) {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (!multi_) log::error("http: the transfer engine could not be created; every request will fail");
}

HttpClient::~HttpClient() {
  // The easy handles have to leave the multi handle before it is cleaned up. Requests still
  // running end without a callback.
  for (auto& [id, transfer] : transfers_) release(*transfer);
  transfers_.clear();
  if (multi_) curl_multi_cleanup(asMulti(multi_));
}

HttpRequestId HttpClient::send(HttpRequest request, Callback onDone, Ref<Component> owner) {
  if (onSend) onSend(request);
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = nextId_++;
  t.onDone = std::move(onDone);
  // Remembered separately, because later an owner that is gone and one that was never given both
  // look like an empty Ref.
  t.hasOwner = owner.wasSet();
  t.owner = owner;
  t.body = encodeForm(request.form);
  transfers_.emplace(t.id, std::move(transfer));

  t.easy = multi_ ? curl_easy_init() : nullptr;
  if (!t.easy) {
    // The entry stays in the map with a null easy, which is how the next poll recognises it and
    // reports the error.
    t.startError = "the request could not be created";
    return t.id;
  }
  CURL* easy = t.easy;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
  // curl copies string options such as this one, so request may end with this call. The post body
  // is not copied, which is why it lives in the Transfer.
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for resolver time-outs: we own no signals
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(std::max(request.timeoutSeconds, 0)));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "kestrune");
  // A known length puts a Content-Length on the request, so it is never sent chunked.
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);

  t.headerLines = curl_slist_append(t.headerLines, "Content-Type: application/x-www-form-urlencoded");
  // Without this curl holds back bodies over 1 KiB for a "100 Continue" the server may never send.
  t.headerLines = curl_slist_append(t.headerLines, "Expect:");
  for (const auto& [name, value] : request.headers) {
    // A colon in the name would shift the split: name "A:B" with value "c" would arrive as header
    // A with value "B: c".
    if (name.empty() || !fitsOneHeaderLine(name) || !fitsOneHeaderLine(value) ||
        name.find(':') != std::string::npos) {
      log::warn("http: left out a request header that is not a single line: " + (fitsOneHeaderLine(name) ? name : "?"));
      continue;
    }
    // "Name;" is curl's way of sending a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.headerLines = curl_slist_append(t.headerLines, line.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerLines);

  if (curl_multi_add_handle(asMulti(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    // The null handle marks the request as never started; its header list is freed later by
    // release.
    t.easy = nullptr;
    t.startError = "the request could not be started";
  }
  return t.id;
}

void HttpClient::cancel(HttpRequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  release(*it->second);
  transfers_.erase(it);
}

bool HttpClient::inFlight(HttpRequestId id) const { return transfers_.count(id) != 0; }

// Frees the curl side of a transfer and may be called twice. The header list goes last, since the
// easy handle refers to it for as long as it exists.
void HttpClient::release(Transfer& transfer) {
  if (transfer.easy) {
    curl_multi_remove_handle(asMulti(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
  }
  curl_slist_free_all(transfer.headerLines);
  transfer.headerLines = nullptr;
}

// Works in three steps: drop requests without an owner, collect the ids and results of finished
// ones, then answer them. Collecting first keeps the callbacks, which may change transfers_, out
// of the loops over the map and curl's message queue.
void HttpClient::poll() {
  // A request whose owner is gone has nobody to answer: stop its transfer now.
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->second->hasOwner && !it->second->owner) {
      release(*it->second);
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }

  struct Finished {
    HttpRequestId id;
    CURLcode result;
  };
  std::vector<Finished> finished;
  for (const auto& [id, transfer] : transfers_) {
    if (!transfer->easy) finished.push_back({id, CURLE_FAILED_INIT});
  }
  if (multi_) {
    int running = 0;
    curl_multi_perform(asMulti(multi_), &running);  // never waits: only what the sockets hold now
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(asMulti(multi_), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      // Id and result are copied because the message is no longer valid once its handle is
      // removed.
      if (transfer) finished.push_back({transfer->id, message->data.result});
    }
  }

  // Callbacks may send, cancel or finish other requests: each one is looked up afresh.
  for (const Finished& done : finished) {
    auto it = transfers_.find(done.id);
    if (it == transfers_.end()) continue;
    // Taken out of the map before the callback runs, so there inFlight is already false for this
    // id and cancelling it does nothing.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    HttpResponse response = std::move(transfer->response);
    if (transfer->easy) {
      // Has to be read before release destroys the handle.
      curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
    }
    // The order matters: a reply cut off midway can carry status 200 and must still fail. A 404
    // arrives in full but fails with "HTTP status 404", while a 302 counts as ok because redirects
    // are not followed.
    if (!transfer->startError.empty()) {
      response.error = transfer->startError;
    } else if (done.result != CURLE_OK) {
      response.timedOut = done.result == CURLE_OPERATION_TIMEDOUT;
      response.error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(done.result);
    } else if (response.status >= 400) {
      response.error = "HTTP status " + std::to_string(response.status);
    } else {
      response.ok = true;
    }
    release(*transfer);
    // Checked again because an earlier callback in this loop may have destroyed the owner.
    if (transfer->hasOwner && !transfer->owner) continue;
    if (transfer->onDone) transfer->onDone(response);
  }
}

}  // namespace engine::net
