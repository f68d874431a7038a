#pragma once
// The sample data's message window art: the frame sprite "message" with its eight buttons in
// four looks, the enter cursor "vexo" with its seven mode animations, the window background
// "MsgBack.png" and the face picture "rina".
#include <string>

namespace sample_art {

// Writes sprite/message.spr, sprite/message.png, sprite/vexo.spr, sprite/vexo.png,
// sprite/MsgBack.png and bmp/face/rina.png below `root`; false with `error` on failure.
bool WriteMessageArt(const std::string& root, std::string& error);

}  // namespace sample_art
