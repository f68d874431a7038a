#pragma once
// Where every menu gets its game-data interface: the battle's while a battle runs, else the
// camp's. The game data knows neither; the battle and the camp libraries install their makers.
#include <functional>
#include <memory>

#include "data/game_data_io.h"

namespace velkor::data {

// A maker answers empty when it has nothing to offer (no running battle).
using io_maker_t = std::function<std::shared_ptr<io_t>()>;

// Empty makers remove the installed ones.
void install_battle_io_maker(io_maker_t maker);
void install_camp_io_maker(io_maker_t maker);

// The battle's interface when its maker offers one, else the camp's; empty only when neither
// is installed.
std::shared_ptr<io_t> make_io();

}  // namespace velkor::data
