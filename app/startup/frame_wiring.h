#pragma once
// Hands the frame driver the main window, the screen disguise, the cursor and the frame-rate
// overlay, which lie above it.
void LinkFrameServices();
