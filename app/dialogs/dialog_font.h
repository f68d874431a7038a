#pragma once
// The font of one dialog control, scaled to the display that shows its dialog. The object owns
// the font: attaching again, releasing or destroying it gives the control its dialog's font back.
#include <string>

#include "platform/win/dialog.h"

class CDialogFont {
 public:
  CDialogFont() = default;
  ~CDialogFont() { Release(); }
  CDialogFont(const CDialogFont&) = delete;
  CDialogFont& operator=(const CDialogFont&) = delete;

  // `height` in pixels at 96 DPI, scaled by the dialog's DPI scale and truncated.
  void Attach(platform::win::DialogControl* control, const char* face, int height);
  void Release();

  platform::win::DialogControl* control() const { return control_; }
  int pixel_height() const { return pixel_height_; }

 private:
  platform::win::DialogControl* control_ = nullptr;
  std::string face_;
  int pixel_height_ = 0;
};

// The scaled height: trunc((float)height * scale).
int ScaledDialogFontHeight(int height, float scale);

// Whether the screen-disguise command can act: always while a disguise is active, else when
// the current display mode's disguise type is not 0 ("偽装しない").
bool CanToggleDisguise(bool disguise_active, bool window_mode);
