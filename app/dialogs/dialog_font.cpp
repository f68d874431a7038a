/*
 * Puts a scaled font on a dialog control, hands the dialog's own font back on release, and decides
 * whether the screen disguise can be switched.
 */
#include "app/dialogs/dialog_font.h"

#include <cmath>

#include "app/settings/settings.h"

namespace win = platform::win;

int ScaledDialogFontHeight(int height, float scale) {
  const float scaled = static_cast<float>(height) * scale;
  // Converting a float outside int's range is undefined, and the negated test also catches NaN. 15
  // at scale 1.5 gives 22.5, then 22.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<int>(scaled);
}

void CDialogFont::Release() {
  if (control_ != nullptr && win::IsWindow(control_)) win::SetControlFont(control_, nullptr, 0);
  control_ = nullptr;
  face_.clear();
  pixel_height_ = 0;
}

void CDialogFont::Attach(win::DialogControl* control, const char* face, int height) {
  // Runs first, so the earlier control regains its font even when the new one is null.
  Release();
  if (control == nullptr || !win::IsWindow(control)) return;
  const int pixels = ScaledDialogFontHeight(height, win::GetDialogDpiScale(win::GetParent(control)));
  face_ = face ? face : "";
  pixel_height_ = pixels;
  control_ = control;
  win::SetControlFont(control_, face_.c_str(), pixel_height_);
}

bool CanToggleDisguise(bool disguise_active, bool window_mode) {
  if (disguise_active) return true;
  return (window_mode ? WindowDisguiseType : FullScreenDisguiseType) != 0;
}
