#pragma once
// One conversation with a web server: a GET of a whole address, or a POST of a form either
// URL-encoded or as multipart/form-data, and the blocking read that collects the answer.
// A client is made, used and closed by one thread within one function.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/net/url_parts.h"

namespace platform::net {
class Session;
class Request;
}  // namespace platform::net

struct HttpFormField {
  const char* name;
  const char* value;
};

// A byte count of 0: `source` is the path of a file to send (code page 932). Otherwise
// `source` points at that many bytes of memory.
struct HttpFormFile {
  const char* name;  // the form field's name
  const char* source;
  uint32_t byte_count;
};

// What a POST sends; a form with at least one file goes as multipart/form-data (files first,
// then fields), one without files URL-encoded.
struct HttpForm {
  std::vector<HttpFormField> fields;
  std::vector<HttpFormFile> files;
};

class HttpClient {
 public:
  using StatusHook = std::function<void(platform::net::Session* handle, uintptr_t context, uint32_t status,
                                        const void* data, uint32_t length)>;

  // Opens the internet handle when the system lets the program connect; a client without one
  // stays valid and every request on it fails.
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  bool HasInternet() const { return internet_ != nullptr; }
  platform::net::Session* Internet() const { return internet_.get(); }

  // Closes the request, the connection and the internet handle, and leaves the live list.
  void Close();
  // Closes the request and the connection only.
  void CloseRequest();

  bool Connect(const char* host, uint16_t port, const char* user_name, const char* password);
  bool OpenUrl(const char* url);
  bool SplitUrl(const char* url);
  bool OpenPost(const char* object_name);
  // single: one read of at most `size` bytes. Otherwise the collecting read: reads until the
  // answer ends, into at most `size` bytes (never terminated). It fails for an answer that is
  // empty, cut short, larger than `size`, or whose status is not a success (2xx). Without a
  // buffer or a size: how many bytes can be read at once.
  bool Read(void* buffer, uint32_t size, uint32_t* count, bool single);
  bool Post(const char* url, const HttpForm& form);

  // The current request's status code (0 without one) and announced length.
  int StatusCode() const;
  bool QueryContentLength(uint64_t* length) const;

  // Checked while a request waits for the network; true abandons it.
  void SetAbortCheck(std::function<bool()> abort_check);
  void SetStatusHook(StatusHook hook);
  const StatusHook& Hook() const { return status_hook_; }

  // The last split.
  int scheme_number = 0;
  uint16_t port = 0;
  char scheme[32] = {};
  char host[256] = {};
  char user_name[128] = {};
  char password[128] = {};
  char path[2048] = {};
  char extra[1024] = {};

 private:
  bool SendUrlEncoded(const HttpForm& form);
  bool SendMultipart(const HttpForm& form);

  std::unique_ptr<platform::net::Session> internet_;
  std::optional<platform::net::ServerAddress> connection_;
  std::unique_ptr<platform::net::Request> request_;
  StatusHook status_hook_;
  std::function<bool()> abort_check_;
  bool listed_ = false;
};

// The one status callback installed on every internet handle: passes the call on to the
// status hook of the first live client that owns `handle`.
void HttpStatusDispatcher(platform::net::Session* handle, uintptr_t context, uint32_t status,
                          const void* data, uint32_t length);
