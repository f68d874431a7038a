#pragma once
// The base of every visual effect. A listed effect is owned by the global effect list
// (effect_list.h), which deletes it when its Update answers false, unless keep on finish is set:
// then whoever set the flag owns it and the list only takes it off. An effect constructed with
// register kind 0 is not listed; its creator owns and drives it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/win/types.h"

namespace efEffect {

// Bits of CEffect::flags.
inline constexpr uint32_t kEffectListed = 1u << 0;
inline constexpr uint32_t kEffectUpdated = 1u << 1;  // an update ran and the effect survived it
inline constexpr uint32_t kEffectKeepOnFinish = 1u << 2;

// How Register places an effect in the list.
enum EffectRegisterKind : int {
  kRegisterNone = 0,
  kRegisterInsert = 1,      // the most recently freed slot, else the end
  kRegisterFront = 2,       // slot 0
  kRegisterAppend = 3,      // the end
  kRegisterFrontOnOverlay = 4,   // layers 1 and 2 as kRegisterFront, others as kRegisterInsert
  kRegisterAppendOnOverlay = 5,  // layers 1 and 2 as kRegisterAppend, others as kRegisterInsert
};

class CEffect {
 public:
  // `elapsed` negative starts the effect after a delay of its magnitude. While EffectInheritFlag
  // is set, an update mask other than all bits becomes the attached group.
  CEffect(int layer, uint32_t updateMask, uint32_t drawMask, double elapsed, int registerKind);
  // Takes the effect off the list.
  virtual ~CEffect();
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;

  // Effects come and go by the hundred a frame: their memory is recycled (effect_block_pool.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  virtual void SetPosition(const D3DXVECTOR3& position);
  virtual void SetScale(float scale);
  virtual void SetColor(uint32_t argb);
  // Level 0 asks the effect to finish.
  virtual void SetAlive(int level);
  virtual void SetFlag(int value, int unused);
  virtual void SetOption(int first, int second);
  // False when the effect has finished.
  virtual bool Update(double dt) = 0;
  virtual bool Draw();
  virtual int QueryState(int query);
  virtual void GetScreenRects(std::vector<platform::win::RECT>& rects);

  // Nothing when already listed; an unknown kind leaves the effect unlisted.
  void Register(int kind);
  // Takes the effect off the list and frees its slot; the effect stays alive.
  void Unregister();

  int32_t listIndex = -1;  // -1: never listed
  int32_t layer;
  uint32_t flags = 0;
  uint32_t updateMask;
  uint32_t drawMask;
  int32_t volume;   // percent, for the sounds it plays and the effects it creates
  double elapsed;   // seconds run; negative while a start delay remains
};

}  // namespace efEffect
