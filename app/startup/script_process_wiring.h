#pragma once
// Points the "Script" process at the shell's settings, main window, pointer, typed keys, key
// customisation and menus, and the scenario reset at the player's own wait state and windows.
void LinkScriptProcess();
