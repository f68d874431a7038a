#pragma once
// Temporary lowering of the game's sound: each request holds a factor 0..1 on the music group or
// on every other sound, and each group plays at the smallest factor of its live requests. The
// table is process-wide and guarded by one lock.
#include <cstdint>

namespace velkor::sound {

enum class duck_group_t { music, others };

// The new request's id (counting up, never 0 nor -1); a not-a-number factor makes none (0).
// Factors outside 0..1 are clamped.
std::int32_t add_duck(double factor, duck_group_t group);
// Nothing for id 0, an unknown id or a not-a-number factor.
void set_duck(std::int32_t id, double factor);
void remove_duck(std::int32_t id);
// 1 while the group has no request.
double duck_factor(duck_group_t group);

// A request owned by one object: made at a factor, removed with it.
class volume_duck_t {
 public:
  volume_duck_t(double factor, duck_group_t group) : id_(add_duck(factor, group)), factor_(factor) {}
  ~volume_duck_t() { remove_duck(id_); }
  volume_duck_t(const volume_duck_t&) = delete;
  volume_duck_t& operator=(const volume_duck_t&) = delete;

  // The handle keeps the value as given; the table clamps it.
  void set(double factor) {
    factor_ = factor;
    set_duck(id_, factor);
  }
  double factor() const { return factor_; }

 private:
  std::int32_t id_;
  double factor_;
};

}  // namespace velkor::sound
