#include "battle/logic/context/rule_streams.h"

#include "vlib/random/random_draws.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle::logic {
namespace {

// The stream as a source of 31-bit outputs for the uniform integer draw.
struct source31_t {
  xorshift32_t& generator;
  std::uint32_t next() { return generator.next31(); }
};

template <class Draw>
auto with_stream(rule_stream_t stream, Draw draw) {
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), stream);
  xorshift32_t generator(word);
  auto result = draw(generator);
  word = generator.state();
  return result;
}

}  // namespace

rule_stream_t target_stream(std::uint8_t byte_b) {
  return byte_b == 0 ? rule_stream_t::target_side_0 : rule_stream_t::target_side_1;
}

std::uint32_t draw_word(rule_stream_t stream) {
  return with_stream(stream, [](xorshift32_t& generator) { return generator.next(); });
}

namespace {

// A draw below n, 2 <= n <= 2^31: 31-bit outputs, redrawn in the biased top band.
std::uint32_t draw_below_wide(rule_stream_t stream, std::uint32_t n) {
  return with_stream(stream, [n](xorshift32_t& generator) {
    source31_t source{generator};
    const auto top = static_cast<std::int32_t>(n - 1);
    return static_cast<std::uint32_t>(draw_uniform_int_from(source, 0, top, 0x7fffffffu));
  });
}

}  // namespace

std::int32_t draw_below(rule_stream_t stream, std::int32_t n) {
  if (n < 2) return 0;
  return static_cast<std::int32_t>(draw_below_wide(stream, static_cast<std::uint32_t>(n)));
}

std::int32_t draw_between(rule_stream_t stream, std::int32_t a, std::int32_t b) {
  const std::int64_t span = static_cast<std::int64_t>(b) - a + 1;
  if (span < 2) return a;
  // Wider than the 31-bit outputs, the redraw would never end: the draw covers the first 2^31 - 1
  // values of the span.
  if (span > 0x80000000LL) return a + draw_below(stream, 0x7fffffff);
  const std::uint32_t offset = draw_below_wide(stream, static_cast<std::uint32_t>(span));
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) + offset);
}

double draw_real(rule_stream_t stream) {
  return with_stream(stream, [](xorshift32_t& generator) { return generator.canonical_real(); });
}

bool roll_chance(rule_stream_t stream, double p) {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;
  return p > draw_real(stream);
}

}  // namespace velkor::battle::logic
