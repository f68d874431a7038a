#pragma once
// Hands the scene the shell's values it reads (main window, settings, content rectangle, pause
// flag, typed text, system-menu layers, cursor shape) and makes the core registry.
void LinkSceneServices();
