#pragma once
// The global list of live sprites and the serial counter behind ISprite's constructor and
// destructor. Main thread only.
#include <cstdint>
#include <vector>

class ISprite;

namespace sprite_list {

// Adds the sprite to the list.
void Enter(ISprite* sprite);
// Takes the sprite out of the list and out of any pass that is still to reach it.
void Leave(ISprite* sprite);
// Every live sprite, in the order they were made.
const std::vector<ISprite*>& All();
// 1 for the first sprite made or copied.
uint32_t NextSerial();

}  // namespace sprite_list
