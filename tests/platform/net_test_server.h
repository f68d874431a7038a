#pragma once
// A tiny HTTP server for tests: listens on 127.0.0.1 on a port of the system's choosing,
// serves connections one after another with a reply the test scripts, and stops by itself
// after a number of connections or a time limit, whichever comes first (or when destroyed).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>  // std::chrono clocks and durations too
#include <utility>
#include <vector>

namespace net_test {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;

  // The first header of this name (compared without regard to case); empty when absent.
  std::string header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (same_name(key, name)) return value;
    }
    return {};
  }
  bool has_header(const std::string& name) const {
    for (const auto& entry : headers) {
      if (same_name(entry.first, name)) return true;
    }
    return false;
  }

  static bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }
};

// The bytes sent back, head included, piece by piece with a pause after each piece; then the
// connection stays open for `hold_ms` more and is closed.
struct Reply {
  std::vector<std::string> pieces;
  int pause_ms = 0;
  int hold_ms = 0;
};

inline std::string Head(int status, const std::string& reason, long content_length,
                        const std::string& extra_headers = {}) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  if (content_length >= 0) head += "Content-Length: " + std::to_string(content_length) + "\r\n";
  head += extra_headers;
  head += "Connection: close\r\n\r\n";
  return head;
}

// A complete answer with the given status and body.
inline Reply Answer(const std::string& body, int status = 200, const std::string& reason = "OK") {
  return Reply{{Head(status, reason, static_cast<long>(body.size())) + body}};
}

class TinyHttpServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  explicit TinyHttpServer(Handler handler, int max_connections = 16, int lifetime_ms = 20000)
      : handler_(std::move(handler)), max_connections_(max_connections) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetime_ms);
    thread_ = std::thread([this] { serve(); });
  }

  ~TinyHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }

  TinyHttpServer(const TinyHttpServer&) = delete;
  TinyHttpServer& operator=(const TinyHttpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  std::vector<ReceivedRequest> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  static bool wait_readable(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeout_ms) > 0;
  }

  void serve() {
    int served = 0;
    while (!stop_ && served < max_connections_ && std::chrono::steady_clock::now() < deadline_) {
      if (!wait_readable(listener_, 20)) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      ++served;
      ReceivedRequest request;
      if (receive(connection, request)) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(request);
        }
        send_reply(connection, handler_(request));
      }
      ::close(connection);
    }
  }

  // Reads the head (at most 64 KB) and a body of the announced length (at most 64 MB).
  bool receive(int connection, ReceivedRequest& request) {
    std::string data;
    char chunk[16384];
    size_t head_end = std::string::npos;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (data.size() > 65536 || !wait_readable(connection, 5000)) return false;
      const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      data.append(chunk, static_cast<size_t>(n));
      if (data[0] < 'A' || data[0] > 'Z') return false;  // not HTTP (a TLS hello, say): hang up
    }
    const std::string head = data.substr(0, head_end);
    request.body = data.substr(head_end + 4);
    size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const size_t space1 = first.find(' ');
    const size_t space2 = first.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    while (line_end != std::string::npos && line_end < head.size()) {
      const size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      size_t value_start = colon + 1;
      while (value_start < line.size() && line[value_start] == ' ') ++value_start;
      request.headers.emplace_back(line.substr(0, colon), line.substr(value_start));
    }
    const std::string length_text = request.header("Content-Length");
    const size_t length = length_text.empty() ? 0 : std::stoul(length_text);
    if (length > (64u << 20)) return false;
    while (request.body.size() < length) {
      if (!wait_readable(connection, 5000)) return false;
      const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      request.body.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }

  void send_reply(int connection, const Reply& reply) {
    for (const std::string& piece : reply.pieces) {
      size_t sent = 0;
      while (sent < piece.size()) {
        const ssize_t n = ::send(connection, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
      if (reply.pause_ms && !pause(connection, reply.pause_ms)) return;
    }
    if (reply.hold_ms) pause(connection, reply.hold_ms);
  }

  // Waits, but not past the server's stop nor the client's hang-up; false once either came.
  bool pause(int connection, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      if (wait_readable(connection, 5)) {
        char byte;
        if (::recv(connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return !stop_;
  }

  Handler handler_;
  int max_connections_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace net_test
