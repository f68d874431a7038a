/*
 * Serves the scenario's voices, its message log and the reset of its variables. A played voice is
 * first noted with the current message and only then sounded, so the record is kept even when a
 * restore keeps it silent. Names may be nil, and each binding decides how nil is passed on. The
 * variable reset can also mark a game as in progress.
 */
#include "bindings/scenario_text_bindings.h"

#include <tolua++.h>

#include <cstring>

#include "bindings/argument_checks.h"
#include "data/sections/game_in_progress.h"
#include "script/message/log_recorder.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "script/variable_reset.h"
#include "script/voice/back_voice_channel.h"
#include "script/voice/speaker_table.h"
#include "script/voice/voice_player.h"
#include "vlib/registry_settings.h"

namespace {

// A nil string argument reads as no text.
const char* Text(lua_State* L, int index) { return tolua_tostring(L, index, nullptr); }

bool PlayVoiceForScript(const char* name, bool even_when_skipping) {
  // Comes before the restoring test, so messages rebuilt during a restore still list their voices.
  // A nil name or kDisableRecord leaves the list alone.
  if (name && !IsSystemFlagSet(kDisableRecord)) GetMessageWindow().current.voices.emplace_back(name);
  // Reports success without playing, so the script goes on as if the voice had started.
  if (g_ScenarioModes.restoring) return true;
  // Every back voice channel has its timer set to -1.0 before the new voice is tried.
  for (auto& [id, channel] : BackVoiceChannels()) channel->timer = -1.0;
  // The skip flag needs lifting only when the caller asks for it and skipping is on; otherwise the
  // voice plays under the flag as it stands.
  if (!even_when_skipping || g_SystemFlags[kMsgSkipFlag] == 0) return PlayVoice(name ? name : "");
  const int32_t skipping = g_SystemFlags[kMsgSkipFlag];
  // Cleared just for the PlayVoice call. The saved value is put back afterwards, not a plain 1, so
  // skipping continues exactly as before.
  g_SystemFlags[kMsgSkipFlag] = 0;
  const bool played = PlayVoice(name ? name : "");
  g_SystemFlags[kMsgSkipFlag] = skipping;
  return played;
}

}  // namespace

int tolua__playvoice(lua_State* L) {
  CHECK_ARGS("_playvoice", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                               tolua_isnoobj(L, 3, &tolua_err));
  tolua_pushboolean(L, PlayVoiceForScript(Text(L, 1), tolua_toboolean(L, 2, 0) != 0));
  return 1;
}

int tolua__stopvoice(lua_State* L) {
  CHECK_ARGS("_stopvoice", tolua_isnoobj(L, 1, &tolua_err));
  StopAllVoices();
  return 0;
}

int tolua__getvoicetime(lua_State* L) {
  CHECK_ARGS("_getvoicetime", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const char* name = Text(L, 1);
  // "*" is passed on as null, while nil becomes an empty name, so the two stay distinct requests.
  tolua_pushnumber(L, GetVoiceTime(name && std::strcmp(name, "*") == 0 ? nullptr : (name ? name : "")));
  return 1;
}

int tolua__getvoicevolume(lua_State* L) {
  CHECK_ARGS("_getvoicevolume", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, GetVoiceVolume(Text(L, 1), false));
  return 1;
}

int tolua__is_onceplayvoice(lua_State* L) {
  CHECK_ARGS("_is_onceplayvoice", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // No speaker of this game is heard only once, so the answer is true whatever the setting says;
  // the setting is still read as the speaker table names it.
  const SpeakerRow& row = kSpeakerTable[FindSpeakerRow(TextArgument(L, 1))];
  // A row without a key has no setting to look up.
  if (row.key != nullptr) {
    uint32_t value = 0;
    ReadSetting(L"voice", kUserSettingsRoot, row.key, &value, sizeof value, nullptr);
  }
  return PushBoolean(L, true);
}

int tolua__fadevoice(lua_State* L) {
  CHECK_ARGS("_fadevoice", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                               tolua_isnoobj(L, 3, &tolua_err));
  FadeVoices(PercentArgument(L, 1), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua__RecordLog(lua_State* L) {
  CHECK_ARGS("_RecordLog", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isstring(L, 3, 0, &tolua_err) && tolua_isstring(L, 4, 0, &tolua_err) &&
                               tolua_isnoobj(L, 5, &tolua_err));
  // Nil texts reach the recorder as null pointers, so it can tell them from empty strings.
  RecordMessageToLog(GetMessageWindow(), Text(L, 1), Text(L, 2), Text(L, 3), Text(L, 4));
  return 0;
}

// The one argument may be left out: it then reads false.
int tolua__InitVar(lua_State* L) {
  CHECK_ARGS("_InitVar", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const bool new_game = tolua_toboolean(L, 1, 0) != 0;
  // The reset runs before the game is marked as in progress, so the mark is set on freshly reset
  // variables. _save writes only while that mark holds. With false the mark is left as it was.
  ResetScriptVariables(new_game, false);
  // The scripts' new-game reset is what starts a game.
  if (new_game) velkor::data::set_game_in_progress(true);
  return 0;
}
