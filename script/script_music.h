#pragma once
// The scenario's music by number and its sounds, once or looping under a name.
#include <cstdint>
#include <list>
#include <string>

class DSSound;

// Set by a game load: the next PlayScriptMusic starts its music even when the number plays.
extern uint8_t g_MusicRestartMark;
// The file of the music requested last.
extern std::string g_MusicPath;

// What a fast-forward asked of the music, replayed when it ends.
struct RecordedMusic {
  int32_t number = 0;
  int32_t mode = 0;
  int32_t volume = 100;
};
extern RecordedMusic g_RecordedMusic;

// True while a load re-runs the scenario up to its saved position.
bool FastForwarding();

void PlayScriptMusic(int32_t number, int32_t mode, int32_t volume);
void StopScriptMusic();
void SetScriptMusicVolume(int32_t volume, double seconds);

// Loop 1 loops, a negative loop loops when named; the sound leaves the data refused.
void PlayScriptSound(const char* file, const char* name, int32_t volume, int32_t loop);
// An empty or null name stops every listed sound.
void StopScriptSound(const char* name);
// The named sound keeps `volume` as its percentage and fades to it over `seconds`; nothing
// when no sound has that name.
void FadeScriptSound(const char* name, int32_t volume, double seconds);
// Stops and releases every listed sound and empties the list.
void StopScriptSounds();
// Stops every listed sound while the game is paused in the background, and plays each looped
// again when it resumes; the list keeps them.
void PauseScriptSounds(bool paused);

struct ScriptSound {
  int32_t volume = 100;
  uint8_t loop = 1;
  std::string name;
  std::string file;
  DSSound* sound = nullptr;
};
std::list<ScriptSound>& ScriptSoundList();
