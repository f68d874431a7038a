#pragma once
// Hands the scene the shell's values it reads (main window, settings, content rectangle, pause
// flag, typed text, system-menu layers, cursor shape), hands the widgets the core's cursor
// requests, and makes the core registry.
void LinkSceneServices();
