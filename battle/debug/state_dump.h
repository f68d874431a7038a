#pragma once
// The console's "log" word: the whole battle state written to the log as text.
namespace velkor::battle {

class system_t;

// The carried items, every unit, every floor object and the floor's candidates, line by line.
void write_state_dump(system_t& system);

}  // namespace velkor::battle
