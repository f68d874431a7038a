#include "device/sprite/sprite_list.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "device/sprite/sprite.h"

namespace {

std::vector<ISprite*>& LiveSprites() {
  static std::vector<ISprite*> sprites;
  return sprites;
}

// The snapshots of the passes running now (a callback may start another pass).
std::vector<std::vector<ISprite*>*>& ActivePasses() {
  static std::vector<std::vector<ISprite*>*> passes;
  return passes;
}

// One snapshot buffer per nesting depth, kept from frame to frame so that a pass does not
// allocate; a deque, so that a deeper pass adding its buffer leaves the others in place.
std::vector<ISprite*>& PassBuffer(std::size_t depth) {
  static std::deque<std::vector<ISprite*>> buffers;
  while (buffers.size() <= depth) buffers.emplace_back();
  return buffers[depth];
}

uint32_t serialCounter = 0;

}  // namespace

namespace sprite_list {

void Enter(ISprite* sprite) { LiveSprites().push_back(sprite); }

void Leave(ISprite* sprite) {
  auto& sprites = LiveSprites();
  sprites.erase(std::remove(sprites.begin(), sprites.end(), sprite), sprites.end());
  for (std::vector<ISprite*>* pass : ActivePasses()) {
    std::replace(pass->begin(), pass->end(), sprite, static_cast<ISprite*>(nullptr));
  }
}

const std::vector<ISprite*>& All() { return LiveSprites(); }

uint32_t NextSerial() { return ++serialCounter; }

}  // namespace sprite_list

void AdvanceAllSprites(double dt) {
  if (dt == 0) {
    for (ISprite* sprite : LiveSprites()) sprite->drawn = false;
    return;
  }
  std::vector<ISprite*>& pass = PassBuffer(ActivePasses().size());
  pass.assign(LiveSprites().begin(), LiveSprites().end());
  ActivePasses().push_back(&pass);
  for (ISprite*& sprite : pass) {
    // A sprite destroyed earlier in the pass has been cleared from it.
    if (sprite != nullptr && !sprite->ownerDriven) sprite->Advance(dt);
  }
  ActivePasses().pop_back();
}

void DrawUnownedSprites() {
  for (ISprite* sprite : LiveSprites()) {
    if (!sprite->ownerDriven && sprite->data && (sprite->flags & ISprite::kShown) &&
        !sprite->drawn) {
      sprite->Draw(true);
    }
  }
}

size_t LiveSpriteCount() { return LiveSprites().size(); }
