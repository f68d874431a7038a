#pragma once
// The animation script language of sprite files, compiled into the 16-bit code stream that
// sprite playback interprets. One compiled block per animation:
//   word 0   the block's size in bytes, word 0 and the end code included
//   name     NUL-terminated, padded with a zero byte so that the codes start at an even offset
//   codes    below, ending with kSpriteCodeEnd
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/sprite/sprite_file.h"

inline constexpr uint16_t kSpriteCodeRunEnd = 0xFF01;   // end of a frame run
inline constexpr uint16_t kSpriteCodeEvent = 0xFF03;    // + event 0-25 (letters a-z)
inline constexpr uint16_t kSpriteCodeSound = 0xFF04;    // + sound slot
inline constexpr uint16_t kSpriteCodeMove = 0xFFFC;     // + SPA: 2 x i16; SPX: 3 x f32 in 6 words
inline constexpr uint16_t kSpriteCodeRunStart = 0xFFFD;  // frame numbers, events, sounds follow
inline constexpr uint16_t kSpriteCodeDelay = 0xFFFE;    // + milliseconds per frame
inline constexpr uint16_t kSpriteCodeEnd = 0xFFFF;
// Frame numbers lie below this; the words from here up are codes.
inline constexpr uint16_t kSpriteFirstCode = 0xFF00;

// Every animation of one file together fits in this many bytes of compiled code.
inline constexpr size_t kSpriteScriptBufferBytes = 65536;
inline constexpr size_t kSpriteSoundNameMax = 255;
inline constexpr uint16_t kSpriteInitialDelay = 20;

struct SpriteScriptTotals {
  uint32_t durationMs = 0;  // the delay in force summed over every frame number emitted
  uint32_t frameCount = 0;
};

// Turns the name of a sound in parentheses into a new sound slot, or -1 to drop the item.
using SpriteSoundSlotFn = std::function<int(const std::string& name)>;

// Appends the block of one animation to `buffer` (whose size in bytes stays within
// kSpriteScriptBufferBytes). An unknown character at command level is not an error: the block
// then holds only the name and the end code, and `totals` what was counted before it.
// False with `error` set when the script is damaged beyond that (a sound name unclosed, nested
// or longer than kSpriteSoundNameMax, a frame number that would read as a code) or the buffer
// is full; `buffer` is then left as it was.
bool CompileSpriteScript(SpriteFamily family, std::string_view name, std::string_view script,
                         const SpriteSoundSlotFn& soundSlot, std::vector<uint16_t>* buffer,
                         SpriteScriptTotals* totals, std::string* error);
