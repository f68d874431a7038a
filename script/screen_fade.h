#pragma once
// The screen fade: the scene as it stands is captured into a top layer "FADE" that fades out
// over `seconds` and removes itself, so later changes appear through it.
bool StartScreenFade(double seconds);
