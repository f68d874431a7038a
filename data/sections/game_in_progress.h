#pragma once
// Whether a game is under way: set when the scripts start a new game and when a load completes,
// cleared by the scenario reset. Save points and the battle's saves are made only while it is set.

namespace velkor::data {

bool game_in_progress();
void set_game_in_progress(bool value);

}  // namespace velkor::data
