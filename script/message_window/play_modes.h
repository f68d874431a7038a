#pragma once
// The reader's play modes (standard, auto, skip) and their toggles, the enter cursor that shows
// that a page waits, and the chain of the cursor's mode animations.

void ToggleSkip();
void ToggleAuto();
// Closes the backlog view (the backlog's own close when installed) and reopens the windows.
void CloseBacklogView();

bool CreateEnterCursor();
void ReleaseEnterCursor();
void SetEnterCursorVisible(bool shown);
void DrawEnterCursor();
void RefreshModeIndicator();
void UpdateAutoSkipMode();
void ShowStandardMode();

class ISprite;
// The cursor sprite (null without one) and its flags word.
ISprite* EnterCursorSprite();
unsigned EnterCursorFlags();
// Tests: puts a sprite in place of the "vexo" one (owned from then on).
void AdoptEnterCursorSprite(ISprite* sprite);
