#pragma once
// `_setanime` and `_playanime`: frame animations of a picture layer, written in a small
// language of letters (either case):
//   p<n>[-<m>][,...]  page switches to patches n, then n towards m one at a time (m included)
//   s<ms>             the page length of the page switches that follow (0.1 s at first)
//   w[<ms>][-<ms>]    a wait of a random length between the bounds; a bound left out keeps the
//                     previous one of the same text (0 at first)
//   a[name,...]       a pick of one of the named sets at random; lists in a row join one step
// Any other character is passed over.
#include "device/sprite/scenario_layer.h"

// Appends the steps the text describes to `set`.
void AppendFrameAnimeScript(FrameAnimeSet& set, const char* script);

// An empty layer name stands for the last layer; a missing layer does nothing.
void RunSetAnimeCommand(const char* layer, const char* name, const char* script);
void RunPlayAnimeCommand(const char* layer, const char* name);
