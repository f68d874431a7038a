#pragma once
// `_backvoice` and `_stopbackvoice`: the background-voice channels' lists by number.
#include <cstdint>

// Channel 0 is ignored; pairs with an absent or empty name are skipped. A channel with voices
// plays unless a fast-forward runs.
void SetBackVoices(int32_t channel, const char* const names[10], const int32_t values[10]);
// The channel's voice fades out and its list empties; nothing for an unknown channel.
void StopBackVoices(int32_t channel);
