#pragma once
// One HTTP request and its answer, shaped after the blocking Internet calls the game uses:
// a GET opened from a full address, or a POST opened, given headers and sent either in one
// piece or written piece by piece against a total announced in advance; then the answer's
// status, length and body read as it arrives.
//
// Every failing call returns false and sets last_error (net_errors.h). TLS certificates and
// host names are always verified. Only http and https are spoken, redirects included.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/session.h"

namespace platform::net {

class Request {
 public:
  // Sends a GET and waits for the head of the answer (any status; see status_code).
  static std::unique_ptr<Request> open_url(Session& session, const std::string& url);
  // A POST to `url` that is sent by send() or begin_send()..end_send().
  static std::unique_ptr<Request> open_post(Session& session, const std::string& url);

  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Checked while a call waits for the network: true abandons the transfer (the waiting call
  // fails with kErrorOperationCancelled). Set it before the request is sent to cover sending.
  void set_abort_check(std::function<bool()> abort_check);

  // "Name: value", with or without the line end; a header of the same name is replaced.
  // Only before the request is sent.
  bool add_header(std::string_view line);

  // Sends the POST with this body and waits for the head of the answer.
  bool send(const void* body, size_t length);
  // Announces a body of `total` bytes, written by write() and sent by end_send(), which fails
  // unless exactly `total` bytes were written. Bodies above kMaxBodyBytes are refused.
  static constexpr uint64_t kMaxBodyBytes = 256u << 20;
  bool begin_send(uint64_t total);
  bool write(const void* data, uint32_t size, uint32_t& written);
  bool end_send();

  // Waits until some of the answer's body is there and copies up to `size` bytes of it.
  // 0 bytes and true: the body is complete. False: the transfer failed or was cut short (a
  // body shorter than its announced length is a failure once the data before the cut is read).
  bool read(void* buffer, uint32_t size, uint32_t& bytes_read);
  // Waits until some of the body is there and tells how much can be read at once; 0 at the end.
  bool query_available(uint32_t& count);

  // The status code of the answer's head; 0 before it arrived.
  int status_code() const;
  // The length the answer announced; false (kErrorHeaderNotFound) when it announced none.
  bool content_length(uint64_t& length) const;

 private:
  struct Transfer;
  explicit Request(std::unique_ptr<Transfer> transfer);
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace platform::net
