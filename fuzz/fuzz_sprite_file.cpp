// Sprite animation files: any bytes must read or fail cleanly, every script of a file that reads
// must compile within its buffer or fail cleanly, and playing what compiled must stay inside
// the compiled codes and end every advance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/sprite/sprite.h"
#include "device/sprite/sprite_data.h"
#include "device/sprite/sprite_file.h"
#include "device/sprite/sprite_script.h"
#include "vlib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  SpriteFileContents file;
  if (!ReadSpriteFile(data, size, "fuzz", &file)) return 0;

  // The data a load would build, without textures or sounds.
  SpriteData sprite_data;
  sprite_data.family = file.family;
  sprite_data.cells = BuildSpriteCells(file);
  int sounds = 0;
  const SpriteSoundSlotFn slots = [&sounds](const std::string&) {
    return sounds < kSpriteMaxSounds ? sounds++ : -1;
  };
  for (const SpriteFileAnimation& entry : file.animations) {
    SpriteAnimation animation;
    animation.name = entry.name;
    animation.block = static_cast<uint32_t>(sprite_data.script.size());
    SpriteScriptTotals totals;
    std::string error;
    if (!CompileSpriteScript(file.family, entry.name, entry.script, slots, &sprite_data.script,
                             &totals, &error)) {
      return 0;
    }
    if (sprite_data.script.size() * 2 > kSpriteScriptBufferBytes ||
        sprite_data.script[animation.block] !=
            (sprite_data.script.size() - animation.block) * 2) {
      std::abort();
    }
    sprite_data.animations.push_back(animation);
  }

  ISprite sprite;
  sprite.data = &sprite_data;
  ++sprite_data.refCount;  // the sprite's own reference, dropped by its destructor
  const double steps[] = {0.0, 0.016, 0.2, 3.0};
  for (const SpriteAnimation& animation : sprite_data.animations) {
    if (!sprite.StartAnimation(&animation, ISprite::kPlaying | ISprite::kLoop, 0.0)) std::abort();
    for (double dt : steps) {
      if (sprite.Advance(dt) != 1) std::abort();
    }
  }
  return 0;
}
