/*
 * Runs one HTTP exchange on a libcurl easy handle, driven through a private multi handle so that a
 * blocking call can wait in short steps and consult the abort check between them. A GET is started
 * as it is opened. A POST begins as Prepared, may pass through Writing while its body is collected
 * in memory, and becomes Running in Transfer::start(). That method configures curl and calls
 * pump() until the answer's head is known; read() and query_available() call pump() again when the
 * buffer is empty. The curl callbacks run inside pump(), on the calling thread, and fill the
 * buffer those two methods look at.
 */
#include "platform/net/request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/net/curl_library.h"
#include "platform/net/net_errors.h"

namespace platform::net {

namespace {

// Folds curl's many result codes into the few errors callers can test for. Codes without a case of
// their own, such as a failed write callback, become kErrorInternal.
uint32_t error_for(CURLcode code) {
  switch (code) {
    case CURLE_OK: return kErrorSuccess;
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrorUnrecognizedScheme;
    case CURLE_URL_MALFORMAT: return kErrorInvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kErrorCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return kErrorTimeout;
    case CURLE_WEIRD_SERVER_REPLY: return kErrorInvalidServerResponse;
    // A body that ends before its announced length arrives here as CURLE_PARTIAL_FILE. start()
    // also passes CURLE_GOT_NOTHING when a transfer ended without error but no head was
    // recognised.
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR: return kErrorConnectionAborted;
    case CURLE_SEND_ERROR: return kErrorConnectionReset;
    case CURLE_TOO_MANY_REDIRECTS: return kErrorRedirectFailed;
    // No curl callback here aborts a transfer; pump() stores this code itself when the abort check
    // returns true.
    case CURLE_ABORTED_BY_CALLBACK: return kErrorOperationCancelled;
    case CURLE_OUT_OF_MEMORY: return kErrorNotEnoughMemory;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return kErrorSecureChannel;
    default: return kErrorInternal;
  }
}

// Header names are compared without regard to case. Only A to Z are folded, so the result does not
// depend on the locale.
bool same_header_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Gives the part before the first colon without trailing blanks, so "Accept : x" yields "Accept".
// A line without a colon is returned whole, which is why add_header() looks for the colon
// separately. The view points into the caller's line.
std::string_view header_name(std::string_view line) {
  const size_t colon = line.find(':');
  std::string_view name = line.substr(0, colon == std::string_view::npos ? line.size() : colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

}  // namespace

// State of one exchange. Its address is handed to curl as callback data, so it must not move;
// Request holds it by unique_ptr, and passing that pointer on leaves the object in place.
struct Request::Transfer {
  // The stage only moves forward. Headers are accepted in Prepared, body pieces in Writing, and
  // reads in Running.
  enum class Stage { Prepared, Writing, Running };

  // Not owned; it is used by start() to report status, so the session must still exist when the
  // request is sent.
  Session* session = nullptr;
  bool post = false;
  std::string url;
  std::vector<std::string> headers;
  curl_slist* header_list = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  Stage stage = Stage::Prepared;

  std::string body;
  // Set by begin_send(). The body never grows beyond it, which write() relies on when it subtracts
  // the two sizes.
  uint64_t announced_total = 0;

  std::string received;  // body bytes not read yet, from received_offset on
  size_t received_offset = 0;
  bool head_done = false;
  // Set once the transfer has finished, failed or been abandoned; from then on pump() makes no
  // further curl calls and result holds the outcome.
  bool done = false;
  bool cancelled = false;
  CURLcode result = CURLE_OK;
  std::function<bool()> abort_check;

  // The easy handle leaves the multi handle before either is destroyed. The header list goes last
  // because curl keeps a pointer to it and does not copy it. The null checks cover a POST that was
  // never sent and a start() that failed early.
  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (header_list) curl_slist_free_all(header_list);
  }

  size_t buffered() const { return received.size() - received_offset; }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Storage is reset only when everything in it has been read, so that read() can advance an
    // offset instead of shifting bytes. With 100 bytes received and offset 100, the next 40 bytes
    // start again at offset 0.
    if (self->received_offset == self->received.size()) {
      self->received.clear();
      self->received_offset = 0;
    }
    self->received.append(data, bytes);
    // Body bytes cannot precede the end of the head, so they also end the wait in start(), for
    // instance for a 3xx answer that curl delivers instead of following.
    self->head_done = true;
    // Curl treats a returned count other than the one it passed in as a write error and ends the
    // transfer.
    return bytes;
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Curl delivers one header line per call, so an empty line, with CRLF or a bare LF, marks the
    // end of a head. One transfer can bring several heads.
    const bool blank = (bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n');
    if (blank && !self->head_done) {
      long code = 0;
      curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &code);
      // Interim answers come before the real one, and a followed redirect is replaced by the
      // answer it leads to; an unfollowed redirect ends the transfer, which also ends the wait.
      if (code >= 200 && !(code >= 300 && code < 400)) self->head_done = true;
    }
    return bytes;
  }

  bool fail(uint32_t error) {
    set_last_error(error);
    return false;
  }

  // Sends the request and returns once the head of the answer is known. Body bytes that arrive in
  // the same round stay buffered for read(). On failure the handles are left to the destructor.
  bool start() {
    if (!curl_library_ready()) return fail(kErrorInternal);
    easy = curl_easy_init();
    multi = curl_multi_init();
    if (!easy || !multi) return fail(kErrorNotEnoughMemory);

    const Timeouts limits = current_timeouts();
    // Curl counts the stall limit in whole seconds, so milliseconds are rounded up: 1500 becomes
    // 2. The minimum of 1 matters because 0 would switch the stall check off.
    const long stall_seconds = std::max<long>(1, static_cast<long>((limits.stall_ms + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect ends the transfer with CURLE_TOO_MANY_REDIRECTS, reported as
    // kErrorRedirectFailed.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_ms));
    // Together with the next option: less than one byte per second over stall_seconds ends the
    // transfer as timed out. There is no limit on the total duration, so a slow but moving
    // download goes on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall_seconds);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (post) {
      // The whole body is known before sending, so the server need not be asked to wait for it.
      bool has_expect = false;
      for (const std::string& line : headers) has_expect |= same_header_name(header_name(line), "Expect");
      // A name with nothing after the colon tells curl to leave out the header it would otherwise
      // add. An Expect line given by the caller is kept instead.
      if (!has_expect) headers.emplace_back("Expect:");
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // Curl keeps this pointer and does not copy the body, so the string must stay unchanged
      // while the transfer runs; write() refuses once the stage is Running. The explicit size lets
      // the body contain zero bytes.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    for (const std::string& line : headers) {
      // A failed append returns null and leaves the old list intact. Keeping the result apart
      // until it is checked preserves the pointer the destructor has to free.
      curl_slist* grown = curl_slist_append(header_list, line.c_str());
      if (!grown) return fail(kErrorNotEnoughMemory);
      header_list = grown;
    }
    if (header_list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return fail(kErrorInternal);
    stage = Stage::Running;
    // The callback gets a pointer to this local, so the value can be read only during the call.
    // The report is made once the transfer is queued, before pump() first lets curl work.
    const uint64_t length = body.size();
    session->report_status(0, kStatusRequestSent, &length, sizeof length);
    if (!pump([this] { return head_done; })) return false;
    // pump() also returns true when the transfer ended first. Without a head that is a failure,
    // even if curl itself reported no error.
    if (!head_done) return fail(error_for(result == CURLE_OK ? CURLE_GOT_NOTHING : result));
    const int32_t code = static_cast<int32_t>(status_code());
    session->report_status(0, kStatusResponseReceived, &code, sizeof code);
    return true;
  }

  // Drives the transfer until `ready` holds or the transfer ends. False only when it was
  // abandoned through the abort check.
  template <typename Ready>
  bool pump(Ready ready) {
    // Readiness is tested first, so bytes already buffered are served without touching the network
    // or calling the abort check.
    while (!ready() && !done) {
      if (abort_check && abort_check()) {
        // Taking the handle out of the multi handle stops the transfer but keeps the easy handle,
        // so the status code can still be asked for. With done and cancelled set, later reads fail
        // with the same error.
        curl_multi_remove_handle(multi, easy);
        done = true;
        cancelled = true;
        result = CURLE_ABORTED_BY_CALLBACK;
        return fail(kErrorOperationCancelled);
      }
      int running = 0;
      // One round may run the callbacks several times. As no further round starts while a reader
      // has bytes left, the buffer does not take in the whole body ahead of a slow reader.
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        done = true;
        result = CURLE_RECV_ERROR;
        break;
      }
      int left = 0;
      // Curl reports the end of a transfer once, through this queue, so the result is copied out
      // at once.
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
          done = true;
          result = message->data.result;
        }
      }
      // Tested again before waiting, otherwise data that has just arrived would be held back for
      // up to 50 ms.
      if (ready() || done) break;
      // Returns on network activity or after 50 ms, which bounds the time between two abort checks
      // while the connection is quiet.
      curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    return true;
  }

  // Gives 0 for a POST that has not been sent, as no easy handle exists yet. After followed
  // redirects it is the status of the last answer.
  long status_code() const {
    long code = 0;
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // After the buffered bytes are gone: true at a clean end, false (last_error) otherwise.
  bool end_of_body() {
    if (cancelled) return fail(kErrorOperationCancelled);
    if (result != CURLE_OK) return fail(error_for(result));
    return true;
  }
};

Request::Request(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Request::~Request() = default;

// The request is already running when the caller gets it, so a GET carries no added headers and
// its wait for the head cannot be abandoned by an abort check.
std::unique_ptr<Request> Request::open_url(Session& session, const std::string& url) {
  auto transfer = std::make_unique<Transfer>();
  transfer->session = &session;
  transfer->url = url;
  if (!transfer->start()) return nullptr;
  return std::unique_ptr<Request>(new Request(std::move(transfer)));
}

// Makes no curl call and does not check the address; errors of that kind appear when the POST is
// sent.
std::unique_ptr<Request> Request::open_post(Session& session, const std::string& url) {
  auto transfer = std::make_unique<Transfer>();
  transfer->session = &session;
  transfer->url = url;
  transfer->post = true;
  return std::unique_ptr<Request>(new Request(std::move(transfer)));
}

void Request::set_abort_check(std::function<bool()> abort_check) {
  transfer_->abort_check = std::move(abort_check);
}

bool Request::add_header(std::string_view line) {
  Transfer& t = *transfer_;
  if (t.stage != Transfer::Stage::Prepared) return t.fail(kErrorIncorrectHandleState);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const std::string_view name = header_name(line);
  // Line ends were stripped from the end only, so a CR or LF found now lies inside the line and
  // would split it into several headers. ":x" fails for want of a name, "abc" for want of a colon.
  if (name.empty() || line.find(':') == std::string_view::npos ||
      line.find_first_of("\r\n") != std::string_view::npos) {
    return t.fail(kErrorInvalidParameter);
  }
  for (std::string& existing : t.headers) {
    if (same_header_name(header_name(existing), name)) {
      // The new line takes the old one's position and spelling: "content-type: b" after
      // "Content-Type: a" leaves just the former.
      existing.assign(line);
      return true;
    }
  }
  t.headers.emplace_back(line);
  return true;
}

bool Request::send(const void* body, size_t length) {
  Transfer& t = *transfer_;
  if (!t.post || t.stage != Transfer::Stage::Prepared) return t.fail(kErrorIncorrectHandleState);
  if (length > kMaxBodyBytes) return t.fail(kErrorInvalidParameter);
  // The body is copied, so the caller's buffer is free again on return. With length 0 the pointer
  // is not looked at and may be null.
  if (length) t.body.assign(static_cast<const char*>(body), length);
  return t.start();
}

bool Request::begin_send(uint64_t total) {
  Transfer& t = *transfer_;
  if (!t.post || t.stage != Transfer::Stage::Prepared) return t.fail(kErrorIncorrectHandleState);
  if (total > kMaxBodyBytes) return t.fail(kErrorInvalidParameter);
  t.announced_total = total;
  // The total is only an announcement, so at most 1 MiB is reserved up front; a larger body grows
  // as its pieces arrive.
  t.body.reserve(static_cast<size_t>(std::min<uint64_t>(total, 1u << 20)));
  t.stage = Transfer::Stage::Writing;
  return true;
}

bool Request::write(const void* data, uint32_t size, uint32_t& written) {
  Transfer& t = *transfer_;
  written = 0;
  if (t.stage != Transfer::Stage::Writing) return t.fail(kErrorIncorrectHandleState);
  // A piece is taken whole or not at all. With 10 bytes announced and 7 held, a piece of 4 exceeds
  // the remaining 3 and is refused with written at 0. The subtraction cannot wrap, because this
  // check keeps the body within the total.
  if (size > t.announced_total - t.body.size()) return t.fail(kErrorInvalidParameter);
  if (size) t.body.append(static_cast<const char*>(data), size);
  written = size;
  return true;
}

bool Request::end_send() {
  Transfer& t = *transfer_;
  if (t.stage != Transfer::Stage::Writing) return t.fail(kErrorIncorrectHandleState);
  // A mismatch leaves the stage at Writing, so the rest can still be written and end_send() called
  // again.
  if (t.body.size() != t.announced_total) return t.fail(kErrorInvalidParameter);
  return t.start();
}

bool Request::read(void* buffer, uint32_t size, uint32_t& bytes_read) {
  Transfer& t = *transfer_;
  bytes_read = 0;
  if (t.stage != Transfer::Stage::Running) return t.fail(kErrorIncorrectHandleState);
  // Returns before any waiting, so 0 bytes for a request of size 0 does not mean the body has
  // ended.
  if (size == 0) return true;
  if (!buffer) return t.fail(kErrorInvalidParameter);
  if (!t.pump([&t] { return t.buffered() > 0; })) return false;
  // Still empty after pump() means the transfer is over. A failure therefore shows only after the
  // bytes received before it have been handed out.
  if (t.buffered() == 0) return t.end_of_body();
  const size_t n = std::min<size_t>(size, t.buffered());
  std::memcpy(buffer, t.received.data() + t.received_offset, n);
  t.received_offset += n;
  bytes_read = static_cast<uint32_t>(n);
  return true;
}

bool Request::query_available(uint32_t& count) {
  Transfer& t = *transfer_;
  count = 0;
  if (t.stage != Transfer::Stage::Running) return t.fail(kErrorIncorrectHandleState);
  if (!t.pump([&t] { return t.buffered() > 0; })) return false;
  if (t.buffered() == 0) return t.end_of_body();
  // Nothing is consumed, so a following read() of this many bytes is served from the buffer. The
  // count is capped to what 32 bits can hold.
  count = static_cast<uint32_t>(std::min<size_t>(t.buffered(), UINT32_MAX));
  return true;
}

int Request::status_code() const { return static_cast<int>(transfer_->status_code()); }

bool Request::content_length(uint64_t& length) const {
  length = 0;
  // Curl reports -1 for an unknown length, and the same value stays in place when the request was
  // not sent. An announced length of 0 counts as known.
  curl_off_t announced = -1;
  if (transfer_->easy) curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced < 0) {
    set_last_error(kErrorHeaderNotFound);
    return false;
  }
  length = static_cast<uint64_t>(announced);
  return true;
}

}  // namespace platform::net
