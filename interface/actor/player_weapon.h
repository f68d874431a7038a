#pragma once
// The weapon the player's figure carries in its first accessory slot.
namespace velkor::Interface {

class implement_t;
class actor_t;

// Only the battle's player takes it; the figure's motions show and hide it.
void give_player_weapon(implement_t& view, actor_t& actor);

}  // namespace velkor::Interface
