/*
 * Implements an HTTP client on top of the platform's session and request objects. The constructor
 * opens the session; OpenUrl starts a GET that Read then collects, while Post splits the address,
 * connects, opens a request and sends a form, URL-encoded or as multipart when it has files. A
 * client holds at most one request at a time, and opening another drops the previous one. Status
 * events arrive at one shared dispatcher, which finds the client in a list guarded by a mutex.
 */
#include "app/network/http_client.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "app/network/game_server_requests.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/net/net_errors.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/files/file_layer.h"
#include "vlib/random/random_seed.h"

namespace net = platform::net;

namespace {

// Clients live on the main thread and on the update download worker at the same time.
std::mutex live_clients_mutex;
// Plain pointers, not owned. The constructor adds a client and Close removes it, so no entry
// outlives its object.
std::vector<HttpClient*> live_clients;

// Includes the terminator: object names and URL-encoded bodies may have at most 2,083 bytes.
constexpr size_t kObjectNameBytes = 2084;  // also the limit of a URL-encoded body
constexpr uint32_t kCollectIdleLimit = 10;

// The C run-time's generator formula; seeded once per process so boundaries differ per run.
int NextBoundaryRandom() {
  static std::mutex mutex;
  static uint32_t state = NewRandomSeed()[0];
  std::lock_guard<std::mutex> lock(mutex);
  // Unsigned arithmetic wraps at 32 bits, which the formula relies on. From state 1 the new state
  // is 2,745,024, and its upper half gives 41. Results lie between 0 and 32,767.
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

// Formats twice: the first pass measures, the second writes. The string is one byte longer for
// snprintf's terminator, which pop_back then removes. An error or an empty result gives an empty
// string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.pop_back();
  return text;
}

bool CopyPart(char* destination, size_t capacity, const std::string& part) {
  // Refuses a part that does not fit rather than cutting it; with capacity 8, seven characters are
  // the most that pass.
  if (part.size() >= capacity) return false;
  std::memcpy(destination, part.c_str(), part.size() + 1);
  return true;
}

// The last part of a path (after the last '\\' or '/', stepping over double-byte characters
// of code page 932), with the characters that would break the part's head made harmless.
std::string FileNameForForm(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // The second byte of a double-byte character can have the value of '\\', so both bytes are
    // skipped; otherwise the name would be cut in the middle of a character. The test of p[1]
    // keeps the loop from stepping past the terminator.
    if (IsCp932LeadByte(c) && p[1]) {
      ++p;
      continue;
    }
    if (c == '\\' || c == '/') name = p + 1;
  }
  std::string result(name);
  for (char& c : result) {
    // Checking byte by byte does no harm to double-byte characters, as none of these three values
    // occurs as a second byte in code page 932.
    if (c == '"' || c == '\r' || c == '\n') c = '_';
  }
  return result;
}

}  // namespace

void HttpStatusDispatcher(net::Session* handle, uintptr_t context, uint32_t status, const void* data,
                          uint32_t length) {
  // The hook is copied under the lock and called after its release. A hook that calls
  // SetStatusHook or Close would otherwise wait for a mutex its own thread holds.
  HttpClient::StatusHook hook;
  {
    std::lock_guard<std::mutex> lock(live_clients_mutex);
    for (HttpClient* client : live_clients) {
      if (client->Internet() == handle) {
        hook = client->Hook();
        break;
      }
    }
  }
  if (hook) hook(handle, context, status, data, length);
}

HttpClient::HttpClient() {
  // Without a connection the client is still built and listed, but has no session, so OpenUrl,
  // Connect and Post return false.
  if (net::attempt_connect()) {
    internet_ = net::Session::open();
    if (internet_) internet_->set_status_callback(&HttpStatusDispatcher);
  }
  std::lock_guard<std::mutex> lock(live_clients_mutex);
  live_clients.push_back(this);
  listed_ = true;
}

HttpClient::~HttpClient() { Close(); }

// May be called more than once: the resets do nothing the second time and listed_ guards the
// removal. The request goes before the session it was opened on. The session is not opened again,
// so a closed client cannot start new requests.
void HttpClient::Close() {
  request_.reset();
  connection_.reset();
  internet_.reset();
  if (!listed_) return;
  std::lock_guard<std::mutex> lock(live_clients_mutex);
  live_clients.erase(std::remove(live_clients.begin(), live_clients.end(), this), live_clients.end());
  listed_ = false;
}

void HttpClient::CloseRequest() {
  request_.reset();
  connection_.reset();
}

// Takes effect for requests opened afterwards; one that is already open keeps the check it was
// given.
void HttpClient::SetAbortCheck(std::function<bool()> abort_check) { abort_check_ = std::move(abort_check); }

void HttpClient::SetStatusHook(StatusHook hook) {
  std::lock_guard<std::mutex> lock(live_clients_mutex);
  status_hook_ = std::move(hook);
}

// Sends nothing itself; it stores the address that OpenPost later uses.
bool HttpClient::Connect(const char* host_name, uint16_t port_number, const char* user, const char* secret) {
  if (!internet_) return false;
  CloseRequest();
  net::ServerAddress address;
  // The scheme is not a parameter but comes from the scheme_number member, which SplitUrl sets, so
  // split the address before connecting.
  address.secure = scheme_number == net::kSchemeHttps;
  address.host = host_name ? host_name : "";
  address.port = port_number;
  address.user_name = user ? user : "";
  address.password = secret ? secret : "";
  if (address.host.empty()) return false;
  connection_ = address;
  return true;
}

bool HttpClient::OpenUrl(const char* url) {
  if (!internet_) return false;
  // Also forgets the stored connection, so a later Post takes its argument as a full address
  // again.
  CloseRequest();
  if (!url) return false;
  request_ = net::Request::open_url(*internet_, url);
  if (request_ && abort_check_) request_->set_abort_check(abort_check_);
  return request_ != nullptr;
}

bool HttpClient::SplitUrl(const char* url) {
  net::UrlParts parts;
  if (!url || !net::split_url(url, parts)) return false;
  // The parts are copied one after another, so a failure may leave some members new and others
  // old. Use them only after a true result.
  if (!CopyPart(scheme, sizeof scheme, parts.scheme) || !CopyPart(host, sizeof host, parts.host) ||
      !CopyPart(user_name, sizeof user_name, parts.user_name) ||
      !CopyPart(password, sizeof password, parts.password) || !CopyPart(path, sizeof path, parts.path) ||
      !CopyPart(extra, sizeof extra, parts.extra)) {
    net::set_last_error(net::kErrorInsufficientBuffer);
    return false;
  }
  scheme_number = parts.scheme_number;
  port = parts.port;
  return true;
}

bool HttpClient::OpenPost(const char* object_name) {
  if (!connection_ || !internet_) return false;
  // Replaces the request but keeps the connection, so several posts can go to the same server.
  request_.reset();
  request_ = net::Request::open_post(*internet_, connection_->url_for(object_name ? object_name : "/"));
  if (request_ && abort_check_) request_->set_abort_check(abort_check_);
  return request_ != nullptr;
}

int HttpClient::StatusCode() const { return request_ ? request_->status_code() : 0; }

bool HttpClient::QueryContentLength(uint64_t* length) const {
  if (!request_ || !length) return false;
  return request_->content_length(*length);
}

// Works in three ways: with no buffer or size 0 it reports the bytes available, with single it
// does one read that may come back short, and otherwise it collects the whole answer.
bool HttpClient::Read(void* buffer, uint32_t size, uint32_t* count, bool single) {
  if (!request_) return false;
  uint32_t ignored = 0;
  uint32_t& total = count ? *count : ignored;
  total = 0;
  if (!buffer || size == 0) return request_->query_available(total);
  if (single) return request_->read(buffer, size, total);

  // The whole-answer form accepts 2xx statuses only, so an error page is not taken for data.
  const int status = request_->status_code();
  if (status < 200 || status > 299) return false;
  auto* bytes = static_cast<char*>(buffer);
  uint32_t idle = 0;
  // The end is recognised by silence, not by a length. Ten empty reads in a row finish an answer
  // that never began. After data idle goes to 0 and then 1, so nine empty reads, about 90 ms of
  // sleep, are enough.
  while (idle < kCollectIdleLimit) {
    uint32_t got = 0;
    if (total < size) {
      if (!request_->read(bytes + total, size - total, got)) return false;
    } else {
      // The buffer is full: one byte more means the answer does not fit.
      char probe = 0;
      if (!request_->read(&probe, 1, got)) return false;
      if (got) return false;
    }
    if (got) {
      total += got;
      idle = 0;
      platform::clock::Sleep(50);
    } else {
      platform::clock::Sleep(10);
    }
    ++idle;
  }
  // An empty answer is no answer.
  return total > 0;
}

bool HttpClient::Post(const char* url, const HttpForm& form) {
  if (!url) return false;
  // Object names that do not fit are refused rather than cut, which would post elsewhere.
  std::string object_name = url;
  if (object_name.size() >= kObjectNameBytes) return false;
  if (!connection_) {
    if (!SplitUrl(url) || !Connect(host, port, user_name, password)) return false;
    object_name = std::string(path) + extra;
    // Path and extra each fit their own buffer, but joined they may still be too long.
    if (object_name.size() >= kObjectNameBytes) return false;
  }
  if (!OpenPost(object_name.c_str())) return false;
  for (const char* header : {"Accept:*/*\r\n", "Accept-Language: ja-JP\r\n", "Connection: Keep-Alive\r\n",
                             "Cache-Control: no-cache\r\n"}) {
    if (!request_->add_header(header)) return false;
  }
  return form.files.empty() ? SendUrlEncoded(form) : SendMultipart(form);
}

bool HttpClient::SendUrlEncoded(const HttpForm& form) {
  std::string body;
  for (size_t i = 0; i < form.fields.size(); ++i) {
    const HttpFormField& field = form.fields[i];
    const std::string pair = UrlEncodeText(field.name ? field.name : "") + "=" +
                             UrlEncodeText(field.value ? field.value : "");
    const size_t separator = i == 0 ? 0 : 1;
    // Counts the '&' as well: "a=1" takes 3 bytes, and adding "b=2" makes 7. A form that is too
    // long is refused before anything is sent.
    if (body.size() + separator + pair.size() > kObjectNameBytes - 1) return false;
    if (separator) body += '&';
    body += pair;
  }
  if (!request_->add_header("Content-Type: application/x-www-form-urlencoded\r\n")) return false;
  return request_->send(body.data(), body.size());
}

// Works in two passes, because the length is announced before the body: the first builds the part
// heads and adds up their sizes, the second writes the same parts in order. A change to what is
// written must also be made in the sum.
bool HttpClient::SendMultipart(const HttpForm& form) {
  const int r1 = NextBoundaryRandom();
  const int r2 = NextBoundaryRandom();
  const int r3 = NextBoundaryRandom();
  // Each number is at most 0x7FFF, so %04x always gives four digits and the boundary has a fixed
  // length.
  const std::string boundary = Format("---------------------------%04x%04x%04x", r3, r2, r1);
  if (!request_->add_header(Format("Content-Type: multipart/form-data; boundary=%s\r\n", boundary.c_str()))) {
    return false;
  }

  struct FilePart {
    std::string head;
    uint64_t length;
  };
  std::vector<FilePart> file_parts;
  uint64_t total = 0;
  for (const HttpFormFile& file : form.files) {
    if (!file.source) return false;
    FilePart part;
    std::string file_name;
    // A byte_count other than 0 means source points to the data in memory, and the address in
    // hexadecimal serves as file name. With 0, source is the path of a file.
    if (file.byte_count) {
      file_name = Format("%" PRIxPTR, reinterpret_cast<uintptr_t>(file.source));
      part.length = file.byte_count;
    } else {
      FileFindDataA info;
      if (!FindFileInfo(file.source, &info, nullptr)) return false;
      file_name = FileNameForForm(file.source);
      part.length = info.size;
    }
    part.head = Format(
        "--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n",
        boundary.c_str(), file.name ? file.name : "", file_name.c_str());
    // The 2 stands for the line break written after the file's content.
    total += part.head.size() + part.length + 2;
    file_parts.push_back(std::move(part));
  }
  std::vector<std::string> field_parts;
  for (const HttpFormField& field : form.fields) {
    field_parts.push_back(Format("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n",
                                 boundary.c_str(), field.name ? field.name : "", field.value ? field.value : ""));
    total += field_parts.back().size();
  }
  // The closing mark has two more dashes at the end and must come last, after the files and the
  // fields.
  field_parts.push_back(Format("--%s--\r\n", boundary.c_str()));
  total += field_parts.back().size();

  if (total > net::Request::kMaxBodyBytes) return false;
  if (!request_->add_header(Format("Content-Length: %" PRIu64 "\r\n", total))) return false;
  if (!request_->begin_send(total)) return false;

  // The request takes 32-bit lengths, so larger blocks are refused. A short write counts as a
  // failure, since the body would no longer match the announced length.
  auto write_all = [this](const void* data, uint64_t length) {
    uint32_t written = 0;
    return length <= UINT32_MAX && request_->write(data, static_cast<uint32_t>(length), written) &&
           written == length;
  };
  for (size_t i = 0; i < form.files.size(); ++i) {
    const HttpFormFile& file = form.files[i];
    if (!write_all(file_parts[i].head.data(), file_parts[i].head.size())) return false;
    if (file.byte_count) {
      if (!write_all(file.source, file.byte_count)) return false;
    } else {
      std::wstring wide_path;
      if (!platform::codepage::to_wide(file.source, platform::codepage::kAnsi, wide_path)) return false;
      uint32_t loaded = 0;
      // LoadWholeFile hands over the block, and the deleter releases it with std::free on each way
      // out of this branch.
      std::unique_ptr<void, decltype(&std::free)> data(LoadWholeFile(wide_path.c_str(), &loaded, 0), &std::free);
      // A file that changed size since it was measured would break the announced length.
      if (!data || loaded != file_parts[i].length) return false;
      if (!write_all(data.get(), loaded)) return false;
    }
    if (!write_all("\r\n", 2)) return false;
  }
  for (const std::string& part : field_parts) {
    if (!write_all(part.data(), part.size())) return false;
  }
  return request_->end_send();
}
