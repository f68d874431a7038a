#pragma once
// Brings the script-visible variables back to a fresh state and lets the scripts initialise
// themselves again (start-up, scenario reset, load, and the binding _InitVar).
void ResetScriptVariables(bool reset_game_data, bool keep_game_data);
