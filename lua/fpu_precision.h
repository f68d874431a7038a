#pragma once
// The x87 precision switch around every call into Lua. On x86-64 doubles are computed in SSE2
// registers at 53 bits already, so the switch changes nothing; it stays named so that the
// places that need 53-bit results are marked.
class FpuPrecision53 {
 public:
  FpuPrecision53() {}
  ~FpuPrecision53() {}
  FpuPrecision53(const FpuPrecision53&) = delete;
  FpuPrecision53& operator=(const FpuPrecision53&) = delete;
  // Whether the switch took effect (the previous setting is restored only then).
  bool switched() const { return true; }
};
