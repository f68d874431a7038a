#pragma once
// The backlog's voice mark, "sprite\voice": a note that swells and settles, animation "VOICE".
#include <cstdint>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kVoiceMarkSize = 24;

// Two frames side by side: the note at rest and the note lit.
Canvas VoiceMarkImage();
// "voice.spr" showing the image as "voice.png".
std::vector<uint8_t> VoiceMarkSpriteFile();

}  // namespace sample_art
