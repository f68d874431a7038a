/*
 * Keeps one maker for the battle and one for the camp, and falls through to the camp's when the
 * battle's is missing or answers empty.
 */
#include "data/io_factory.h"

#include <utility>

namespace velkor::data {
namespace {

// The function-local static exists from its first use, so installing is possible during static
// initialisation.
io_maker_t& battle_maker() {
  static io_maker_t maker;
  return maker;
}

io_maker_t& camp_maker() {
  static io_maker_t maker;
  return maker;
}

}  // namespace

void install_battle_io_maker(io_maker_t maker) { battle_maker() = std::move(maker); }
void install_camp_io_maker(io_maker_t maker) { camp_maker() = std::move(maker); }

std::shared_ptr<io_t> make_io() {
  if (battle_maker()) {
    if (std::shared_ptr<io_t> io = battle_maker()()) return io;
  }
  return camp_maker() ? camp_maker()() : nullptr;
}

}  // namespace velkor::data
