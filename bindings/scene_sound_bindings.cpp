/*
 * Connects script calls for music, sound effects and background voices to the script-side players.
 * Each binding checks the number and types of its Lua arguments first, then converts them and
 * makes one call, so no player call is reached with arguments that failed the check. The bindings
 * keep no state of their own. Only the movie binding returns a value to the script; the others
 * return nothing.
 */
#include "bindings/scene_sound_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/tolua_number.h"
#include "device/sprite/scene_layers.h"
#include "script/script_music.h"
#include "script/voice/back_voice_command.h"

namespace {

// The ten optional (name, value) pairs from argument 4 on.
bool ArePairs(lua_State* L, tolua_Error* error) {
  // The pairs fill arguments 4 to 23: i = 0 tests 4 and 5, i = 9 tests 22 and 23. The 1 passed to
  // each test marks the argument as optional, so a script may give fewer than ten pairs.
  for (int i = 0; i < 10; ++i) {
    if (!tolua_isstring(L, 4 + 2 * i, 1, error) || !tolua_isnumber(L, 5 + 2 * i, 1, error)) return false;
  }
  // Argument 24 is the first one past the last pair, so an eleventh pair is refused.
  return tolua_isnoobj(L, 24, error) != 0;
}

}  // namespace

int tolua__playmusic(lua_State* L) {
  CHECK_ARGS("_playmusic", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  PlayScriptMusic(IntegerArgument(L, 1), IntegerArgument(L, 2), PercentArgument(L, 3));
  return 0;
}

int tolua__stopmusic(lua_State* L) {
  CHECK_ARGS("_stopmusic", tolua_isnoobj(L, 1, &tolua_err));
  StopScriptMusic();
  return 0;
}

int tolua__volume(lua_State* L) {
  CHECK_ARGS("_volume", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  SetScriptMusicVolume(PercentArgument(L, 1), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua__playsound(lua_State* L) {
  CHECK_ARGS("_playsound", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                               tolua_isnoobj(L, 5, &tolua_err));
  PlayScriptSound(TextArgument(L, 1), TextArgument(L, 2), PercentArgument(L, 3), IntegerArgument(L, 4));
  return 0;
}

int tolua__stopsound(lua_State* L) {
  CHECK_ARGS("_stopsound", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  StopScriptSound(TextArgument(L, 1));
  return 0;
}

int tolua__fadesound(lua_State* L) {
  CHECK_ARGS("_fadesound", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  FadeScriptSound(TextArgument(L, 1), PercentArgument(L, 2), tolua_tonumber(L, 3, 0));
  return 0;
}

int tolua__backvoice(lua_State* L) {
  CHECK_ARGS("_backvoice", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                               tolua_isboolean(L, 3, 0, &tolua_err) && ArePairs(L, &tolua_err));
  const char* names[10];
  int32_t values[10];
  // The same index arithmetic as in ArePairs, so both loops must change together. A name that was
  // not given becomes a null pointer, and both arrays are filled in all ten places before they are
  // handed on.
  for (int i = 0; i < 10; ++i) {
    names[i] = tolua_tostring(L, 4 + 2 * i, nullptr);
    values[i] = IntegerArgument(L, 5 + 2 * i);
  }
  SetBackVoices(IntegerArgument(L, 1), names, values);
  return 0;
}

int tolua__stopbackvoice(lua_State* L) {
  CHECK_ARGS("_stopbackvoice", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  StopBackVoices(IntegerArgument(L, 1));
  return 0;
}

// No movie is played: the screen is left without layers and the script hears false.
int tolua__playmovie(lua_State* L) {
  CHECK_ARGS("_playmovie", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The layers are cleared before the result is pushed, so the script already finds them gone when
  // it reads false.
  ClearLayers(nullptr);
  tolua_pushboolean(L, 0);
  return 1;
}
