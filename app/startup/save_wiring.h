#pragma once
// Hands the save engine what it needs of the shell, and the scenario player what it needs of
// the save engine.
struct scenario_reset_links_t;

// Fills the save engine's members of the scenario reset record and installs the engine's links.
void LinkSaveEngine(scenario_reset_links_t& reset);
