#pragma once
// The centred 16:9 content rectangle of the back buffer and the scale of the game's 1280 x 720
// layout inside it, kept up to date by the start-up and the device resets.
#include "platform/win/types.h"

extern double contentScale;                 // min(ScreenWidth / 1280, ScreenHeight / 720)
extern platform::win::RECT contentRect;     // the centred 16:9 content rectangle
extern double contentAspect;                // its width / height
extern int baseFontHeight;                  // 25 pixels at 1280 x 720

// The content rectangle and scale of a back buffer of this size.
void ComputeContentRect(int width, int height);
int ComputeBaseFontHeight(int width, int height);
