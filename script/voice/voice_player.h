#pragma once
// Scenario voices: the volume of a voice name by its speaker, opening and playing a voice, the
// list of playing voices with its stop operations, and play-length queries.
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9/hresult.h"

class DSSound;

// The sound category of voices.
inline constexpr int32_t kVoiceSoundGroup = 2;

// The playing voices, each holding one reference.
std::vector<DSSound*>& PlayingVoices();

// Process-wide flags beside the list.
extern bool g_VoicePlaying;          // set by PlayVoice, cleared by StopAllVoices
extern bool g_StopVoicesBeforeNext;  // the next PlayVoice stops every playing voice first
extern bool g_VoiceReplayTagging;    // PlayVoice names its sound "@@" and the voice name
// The last voice's level on the 0..10000 scale, for the message window.
extern int32_t g_CurrentVoiceLevel;

// The volume in percent for a voice name; 0: not played. `remember` keeps the name as its
// speaker's last voice.
int GetVoiceVolume(const char* name, bool remember);
// Opens a voice without playing it; success with no sound when it is silent or skipped.
HRESULT OpenVoice(const char* name, DSSound** sound, int* volume);
bool PlayVoice(const char* name);
void StopAllVoices();
// Every playing voice fades to `percent` of the voice volume over `seconds`.
void FadeVoices(int32_t percent, double seconds);
void StopSpeakerVoices(const char* name);
// With a name: that voice's length in seconds (0 when it cannot be opened). Without: the
// longest remaining finite time among the playing voices (0 when none).
double GetVoiceTime(const char* name);
// The first live sound of the engine with exactly that name, or null.
DSSound* FindSoundByName(const char* name);
