#pragma once
// Small shared bases of the node framework.

namespace velkor {

// Forbids copying; nodes and containers are owned and observed, never copied.
class noncopyable {
 protected:
  noncopyable() = default;
  ~noncopyable() = default;

 public:
  noncopyable(const noncopyable&) = delete;
  noncopyable& operator=(const noncopyable&) = delete;
};

// The key of containers that keep their insertion order and never sort.
struct none_key {};

}  // namespace velkor
