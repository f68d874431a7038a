#pragma once
// The backlog's arrow buttons and scroll bar on the right-hand column of the message area,
// cut from the interface image "frame4": where they are, what the pointer is over, and their
// drawing.
#include "platform/win/types.h"

class CBacklogView;

// The size of "frame4" as the controls use it (32 x 32 while the image cannot be had).
struct BacklogControlSize {
  int width;
  int height;
};
BacklogControlSize GetBacklogControlSize(CBacklogView& view);

// Places the arrows, the track and the thumb.
void LayoutBacklogControls(CBacklogView& view);

// Gesture codes of a held press over a control: 38 up arrow, 40 down arrow, 33 track above
// the thumb, 34 below it; 0 elsewhere. Disabled arrows ignore the pointer.
int BacklogControlGesture(CBacklogView& view, platform::win::POINT pointer);
bool IsOverBacklogThumb(CBacklogView& view, platform::win::POINT pointer);

// Draws the visible controls at `alpha`.
void DrawBacklogControls(CBacklogView& view, int alpha);
