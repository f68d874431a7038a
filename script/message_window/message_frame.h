#pragma once
// The message window's frame sprite and its anchor points: the frame of the current window is
// made from the window's frame name (default "message"), and for the lower window the eight
// button sprites of the bar are made from the same file.

// Builds the current window's frame (the lower one first when the upper one is asked for
// before it); false when the window has no frame sprite (its default anchors are set anyway).
bool CreateMessageFrame();
// Deletes both windows' frames, the button sprites and the laid-out values (`_frame`).
void DropMessageFrames();
