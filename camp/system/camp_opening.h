#pragma once
// Opening the camp scene for a facility: from the scripts (`_DAT_Camp`) and from a battle's camp
// key. Each start makes a new game-data interface and replaces the camp process body.
#include <cstdint>
#include <memory>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::core {
class core_t;
}
namespace velkor::data {
class io_t;
}

namespace velkor::camp {

class facilitator_t;
class camp_t;

// 1 started, -1 refused because a camp body is still in use (its update runs); an idle body is
// replaced.
int start_camp_process(std::shared_ptr<facilitator_t> facility, std::shared_ptr<data::io_t> io);
// The factory's body: a new camp system, published as the current one.
std::shared_ptr<core::core_t> make_camp_system(std::shared_ptr<facilitator_t> facility,
                                               std::shared_ptr<data::io_t> io);
// The battle's interface while a battle runs, else a camp interface of its own. True when the
// camp started; a start refused because a camp still runs answers false and changes nothing.
bool open_facility(std::shared_ptr<facilitator_t> facility);
// A barn with the background picture name (empty for none).
bool open_barn(const basic_string_t<char>& bg_name);
// Mode 1 the battle's camp, mode 10 the shortcut list with `argument`; the new camp's core, or
// empty (any other mode refuses with "se003").
std::weak_ptr<core::core_t> open_from_battle(std::shared_ptr<data::io_t> io, int32_t mode, int32_t argument);

// The scripts' facility kinds: 1 the camp, 2 a shop over `ids`, 3 the refinery, 4 the storage,
// 5 the delivery box, 6 an exchange shop over `ids`, 7 the barn with the background `name`. True
// when the camp started; any other kind opens nothing and answers false.
bool open_script_facility(int64_t kind, const std::vector<int32_t>& ids, const basic_string_t<char>& name);

// The camp proper; once made, list menus know a camp existed.
std::shared_ptr<camp_t> make_camp(int32_t mode);
extern bool camp_mode_flag;

// Installs the battle's camp menu maker, so its menu key opens the camp, and tells the battle
// whether a camp runs and how its listeners hear of a player switch.
void install_camp_opening();

}  // namespace velkor::camp
