/*
 * Sets up an effect's starting values and moves the effect on and off the global list. Register
 * picks a slot by kind and records it with the listed flag and the layer count; Unregister clears
 * the flag, frees the slot and lowers the count. The destructor unregisters too, so a deleted
 * effect leaves no pointer in its slot.
 */
#include "effect/effect.h"

#include "effect/effect_block_pool.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "effect/held_effect.h"

namespace efEffect {

CEffect::CEffect(int layer, uint32_t updateMask, uint32_t drawMask, double elapsed,
                 int registerKind)
    : layer(layer),
      updateMask(EffectInheritFlag && updateMask != kEffectAllGroups ? kEffectAttachedGroup
                                                                      : updateMask),
      drawMask(drawMask),
      volume(EffectVolume),
      elapsed(elapsed) {
  if (registerKind != kRegisterNone) Register(registerKind);
}

CEffect::~CEffect() {
  if (flags & kEffectHeld) ForgetHeldEffect(this);
  Unregister();
}

void* CEffect::operator new(std::size_t size) { return AllocateEffectBlock(size); }
void CEffect::operator delete(void* block, std::size_t size) noexcept { FreeEffectBlock(block, size); }

void CEffect::SetPosition(const D3DXVECTOR3&) {}
void CEffect::SetScale(float) {}
void CEffect::SetColor(uint32_t) {}
void CEffect::SetAlive(int) {}
void CEffect::SetFlag(int, int) {}
void CEffect::SetOption(int, int) {}
bool CEffect::Draw() { return true; }
int CEffect::QueryState(int) { return 1; }
void CEffect::GetScreenRects(std::vector<platform::win::RECT>&) {}

void CEffect::Register(int kind) {
  if (flags & kEffectListed) return;
  const bool overlay = layer == 1 || layer == 2;
  int slot;
  switch (kind) {
    case kRegisterInsert: slot = InsertEffect(this); break;
    case kRegisterFront: slot = PushFrontEffect(this); break;
    case kRegisterAppend: slot = AppendEffect(this); break;
    case kRegisterFrontOnOverlay: slot = overlay ? PushFrontEffect(this) : InsertEffect(this); break;
    case kRegisterAppendOnOverlay: slot = overlay ? AppendEffect(this) : InsertEffect(this); break;
    default:
      listIndex = -1;
      return;
  }
  flags |= kEffectListed;
  // PushFrontEffect raises the index of the effects behind this one but not its own, so the
  // returned slot is stored here.
  listIndex = slot;
  CountListedEffect(layer, +1);
}

void CEffect::Unregister() {
  if (!(flags & kEffectListed)) return;
  // With the flag cleared a second call returns early; freeing a slot twice would let two effects
  // be given the same one.
  flags &= ~kEffectListed;
  ReleaseEffectSlot(listIndex);
  CountListedEffect(layer, -1);
}

}  // namespace efEffect
