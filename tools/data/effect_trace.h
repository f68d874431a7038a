#pragma once
// The lines of "effect trace": one for every particle, mesh and effect that appears in the effect
// list or a billboard layer, and for every sound an effect asks for, as they come.
#include <cstdio>
#include <set>

class effect_trace_t {
 public:
  explicit effect_trace_t(std::FILE* out);
  ~effect_trace_t();
  effect_trace_t(const effect_trace_t&) = delete;
  effect_trace_t& operator=(const effect_trace_t&) = delete;

  // Prints what is listed now and was not at the last scan.
  void Scan();

 private:
  std::FILE* out_;
  std::set<const void*> listed_;
};
