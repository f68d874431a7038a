#pragma once
// The hold the large spells keep on the effect camera while they play, and what each of them
// gives back when it ends: the camera released for its last user, the field lit again.

namespace efEffect {

void TakeEffectCamera();
// One user fewer; the last one leaves the camera without keys at clock 0, and with no user left
// the keys are not touched. Then a field fade back to full brightness over 1 s.
void GiveBackEffectCamera();

}  // namespace efEffect
