#pragma once
// The question the companion menus ask before they change a companion: its text names the
// companion; on yes the change runs and the growth report shows what it gained, on no the menu
// is built again (or, when it was to close, its cursor is offered to the pointer again).
#include <cstdint>
#include <functional>

namespace velkor::camp {

class menu_node_t;

// The question is text 0/question_id with the companion's name for its one "%s". With
// close_after the node closes at once after a yes; without it the node is rebuilt when the
// report closes. False when no question could be asked ("se003").
bool confirm_valet_change(menu_node_t& node, int32_t race, int32_t question_id, std::function<void()> action,
                          bool close_after);

}  // namespace velkor::camp
