#pragma once
// A holder's claim on an effect it keeps past its end (keep on finish): a puppet's effect, a
// resident aura. The holder deletes the effect when it lets it go; but clearing the effect list
// deletes every listed effect, held ones too, and the effect's destructor then empties the claim,
// so the holder never reaches a freed effect and has nothing left to delete.
#include <cstddef>
#include <cstdint>

namespace efEffect {

class CEffect;

// Bit of CEffect::flags: a claim holds the effect.
inline constexpr uint32_t kEffectHeld = 1u << 3;

class CHeldEffect {
 public:
  CHeldEffect() = default;
  // Lets the held effect go.
  ~CHeldEffect();
  CHeldEffect(const CHeldEffect&) = delete;
  CHeldEffect& operator=(const CHeldEffect&) = delete;

  // Lets the effect held before go and holds `effect` (null holds nothing). An effect has one
  // holder: another claim on it is emptied.
  void Hold(CEffect* effect);
  // Takes the held effect off the list and deletes it.
  void Reset();

  CEffect* Get() const { return effect_; }
  CEffect* operator->() const { return effect_; }
  CEffect& operator*() const { return *effect_; }
  explicit operator bool() const { return effect_ != nullptr; }
  friend bool operator==(const CHeldEffect& held, std::nullptr_t) { return held.effect_ == nullptr; }
  // True when the effect held last was deleted by someone other than this claim (a clear of the
  // list); Hold and Reset clear it.
  bool Lost() const { return lost_; }

 private:
  friend void ForgetHeldEffect(const CEffect* effect);

  CEffect* effect_ = nullptr;
  bool lost_ = false;
};

// From the destructor of an effect that has kEffectHeld: its claim is emptied and marked lost.
void ForgetHeldEffect(const CEffect* effect);

}  // namespace efEffect
