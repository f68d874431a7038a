#pragma once
// The camp's system sounds: "se001" a choice acts, "se002" cancel or close, "se003" refused.

namespace velkor::camp {

void play_sound(const char* name);

}  // namespace velkor::camp
