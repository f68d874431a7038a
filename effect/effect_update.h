#pragma once
// Advancing the effect list by a frame.

namespace efEffect {

class CEffect;

// One effect's step of the frame (EffectFrameTime, or 0 when its groups are masked out): runs
// down its start delay, then calls Update, with dt 0 the first time. Deletes the effect when it
// finishes (only unlists it when it is kept on finish). True while it stays listed.
bool UpdateEffect(CEffect* effect);

// The frame's update of every listed effect, in slot order; effects appended meanwhile first
// update in the next frame. Returns true.
bool UpdateEffects(double dt);

}  // namespace efEffect
