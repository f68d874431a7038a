/*
 * Turns script calls into work on the scene's layers: pictures, sprites, captures, effects,
 * transitions and frame animations. Most bindings check their arguments, gather them and call one
 * command function. Clearing, renaming, priority and thumbnail blocking are handled by helpers
 * here that look up the layer entry by name. A change that succeeds through the last three also
 * records the layer as the last one named.
 */
#include "bindings/scene_layer_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/resource_name_check.h"
#include "bindings/tolua_number.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "script/frame_anime_commands.h"
#include "script/layer_effect_command.h"
#include "script/layer_patch_commands.h"
#include "script/message_window/page_commands.h"
#include "script/periodic_capture.h"
#include "script/picture_layer_commands.h"
#include "script/rule_transition_command.h"
#include "script/sprite_layer_command.h"
#include "vlib/files/file_layer.h"

namespace {

void Clear(const char* name) {
  // An empty name is passed on as null, and the background goes back to opaque black as well.
  // Clearing a named layer leaves the background colour alone.
  if (*name == '\0') {
    ClearLayers(nullptr);
    g_SceneBackgroundColor = 0xFF000000;
    return;
  }
  ClearLayers(name);
}

void Rename(const char* old, const char* name) {
  LayerEntry* entry = FindLayerEntry(old);
  // An unknown name changes nothing, not even g_LastLayerName.
  if (!entry) return;
  entry->name = name;
  // The entry, its layer and its sprite each keep the name, so all of them change together;
  // otherwise they would disagree about which layer they belong to. Either object may be absent.
  if (entry->layer) entry->layer->SetName(name);
  if (entry->sprite) entry->sprite->name = name;
  g_LastLayerName = name;
}

void SetPriority(const char* name, int32_t priority) {
  LayerEntry* entry = FindLayerEntry(name);
  // A negative priority is ignored like an unknown name; 0 is accepted.
  if (!entry || priority < 0) return;
  entry->priority = priority;
  g_LastLayerName = entry->name;
}

// The entry stores the opposite sense: block = true sets excluded to false, and block = false sets
// it to true.
void BlockThumbnail(const char* name, bool block) {
  LayerEntry* entry = FindLayerEntry(name);
  if (!entry) return;
  // A blocking layer's running animation holds the save thumbnail back.
  entry->excluded = !block;
  g_LastLayerName = entry->name;
}

}  // namespace

int tolua__is_exist(lua_State* L) {
  CHECK_ARGS("_is_exist", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                              tolua_isnoobj(L, 3, &tolua_err));
  const char* name = TextArgument(L, 1);
  bool exists = false;
  // The second argument picks what is looked for: 1 a file, 2 a texture, 3 a layer's plane, 4 a
  // layer's sprite. Any other number answers false without an error.
  switch (IntegerArgument(L, 2)) {
    case 1: {
      FileFindDataA info{};
      // The name check comes first, so a name that leaves the program folder is logged and never
      // reaches the file search. The details found are dropped; only success counts.
      exists = IsScriptResourceName("_is_exist", name) && FindFileInfo(name, &info, nullptr);
      break;
    }
    case 2: exists = D3DTexture::Find(name, false, D3DFMT_UNKNOWN) != nullptr; break;
    case 3: exists = FindLayerPlane(name) != nullptr; break;
    case 4: exists = FindLayerSprite(name) != nullptr; break;
    default: break;
  }
  return PushBoolean(L, exists);
}

int tolua__capture(lua_State* L) {
  // The checks run left to right and stop at the first failure, so tolua_err describes that
  // argument. The closing tolua_isnoobj turns away calls with too many arguments.
  CHECK_ARGS("_capture", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                             tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                             tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnoobj(L, 6, &tolua_err));
  // Argument 4 is narrowed to a float, while argument 5 stays a double.
  CaptureSceneLayer(TextArgument(L, 1), TextArgument(L, 2), IntegerArgument(L, 3),
                    ScriptNumberToFloat(tolua_tonumber(L, 4, 0)), tolua_tonumber(L, 5, 0));
  return 0;
}

int tolua__clear(lua_State* L) {
  CHECK_ARGS("_clear", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The save point is marked before anything is removed, with the same call that
  // _request_snapshot_for_save(false) makes.
  MarkSavePoint();
  Clear(TextArgument(L, 1));
  return 0;
}

int tolua__rename(lua_State* L) {
  CHECK_ARGS("_rename", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  Rename(TextArgument(L, 1), TextArgument(L, 2));
  return 0;
}

int tolua__priority(lua_State* L) {
  CHECK_ARGS("_priority", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                              tolua_isnoobj(L, 3, &tolua_err));
  // The script gets no sign when the priority is refused or the layer is unknown.
  SetPriority(TextArgument(L, 1), IntegerArgument(L, 2));
  return 0;
}

int tolua__block_thumbnail(lua_State* L) {
  CHECK_ARGS("_block_thumbnail", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 3, &tolua_err));
  BlockThumbnail(TextArgument(L, 1), tolua_toboolean(L, 2, 0) != 0);
  return 0;
}

int tolua__setbgcolor(lua_State* L) {
  CHECK_ARGS("_setbgcolor", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // Keeps the low eight bits, so the value wraps instead of stopping at the limit: 256 becomes 0
  // and -1 becomes 255.
  const auto channel = [&](int index) { return static_cast<uint32_t>(IntegerArgument(L, index)) & 0xFF; };
  // Alpha is fixed at full. Red 255, green 128 and blue 0 give 0xFFFF8000. As no channel exceeds
  // 255, the sums cannot carry into the next one.
  g_SceneBackgroundColor = 0xFF000000 + channel(1) * 65536 + channel(2) * 256 + channel(3);
  return 0;
}

int tolua__effect(lua_State* L) {
  CHECK_ARGS("_effect", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                            tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                            tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                            tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isstring(L, 8, 0, &tolua_err) &&
                            tolua_isnumber(L, 9, 0, &tolua_err) && tolua_isnumber(L, 10, 0, &tolua_err) &&
                            tolua_isnoobj(L, 11, &tolua_err));
  // The script gives alpha before red, green and blue. Position and time stay doubles, so an x of
  // 12.5 keeps its half; the type, the four colour values and the ease go through IntegerArgument.
  LayerEffectArgs args;
  args.type = IntegerArgument(L, 1);
  args.x = tolua_tonumber(L, 2, 0);
  args.y = tolua_tonumber(L, 3, 0);
  args.a = IntegerArgument(L, 4);
  args.r = IntegerArgument(L, 5);
  args.g = IntegerArgument(L, 6);
  args.b = IntegerArgument(L, 7);
  args.text = TextArgument(L, 8);
  args.time = tolua_tonumber(L, 9, 0);
  args.ease = IntegerArgument(L, 10);
  RunLayerEffect(args);
  return 0;
}

int tolua__layer(lua_State* L) {
  CHECK_ARGS("_layer", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                           tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                           tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isnumber(L, 8, 0, &tolua_err) &&
                           tolua_isnumber(L, 9, 0, &tolua_err) && tolua_isnoobj(L, 10, &tolua_err));
  // The file comes before the layer's name in the script's call, and alpha again leads the
  // colours. Width and height stay doubles, while the priority is an integer.
  PictureLayerArgs args;
  args.file = TextArgument(L, 1);
  args.name = TextArgument(L, 2);
  args.a = IntegerArgument(L, 3);
  args.r = IntegerArgument(L, 4);
  args.g = IntegerArgument(L, 5);
  args.b = IntegerArgument(L, 6);
  args.priority = IntegerArgument(L, 7);
  args.width = tolua_tonumber(L, 8, 0);
  args.height = tolua_tonumber(L, 9, 0);
  RunLayerCommand(args);
  return 0;
}

int tolua__l2d_layer(lua_State* L) {
  CHECK_ARGS("_l2d_layer", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  RunLive2DLayerCommand(TextArgument(L, 1), TextArgument(L, 2));
  return 0;
}

int tolua__trans(lua_State* L) {
  CHECK_ARGS("_trans", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // The third argument is narrowed to a float through ScriptNumberToFloat, as in _capture, because
  // a double beyond float's range has no defined plain cast.
  RunTransCommand(TextArgument(L, 1), TextArgument(L, 2), ScriptNumberToFloat(tolua_tonumber(L, 3, 0)));
  return 0;
}

int tolua__patch(lua_State* L) {
  CHECK_ARGS("_patch", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                           tolua_isnoobj(L, 5, &tolua_err));
  RunPatchCommand(TextArgument(L, 1), TextArgument(L, 2), IntegerArgument(L, 3), IntegerArgument(L, 4));
  return 0;
}

int tolua__preload_animepage(lua_State* L) {
  CHECK_ARGS("_preload_animepage", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                       tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                       tolua_isnoobj(L, 5, &tolua_err));
  // Of the bindings here that call a Run command, this is the only one that hands a result back:
  // the number goes to the script.
  const int32_t number =
      RunPreloadAnimePageCommand(TextArgument(L, 1), TextArgument(L, 2), IntegerArgument(L, 3), IntegerArgument(L, 4));
  tolua_pushnumber(L, number);
  return 1;
}

int tolua__apply_animepage(lua_State* L) {
  CHECK_ARGS("_apply_animepage", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 3, &tolua_err));
  // The number comes first and the text second, so swapped arguments are usually caught by the
  // check. A text that reads as a number still passes, since Lua converts between the two.
  RunApplyAnimePageCommand(IntegerArgument(L, 1), TextArgument(L, 2));
  return 0;
}

int tolua__setanime(lua_State* L) {
  CHECK_ARGS("_setanime", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                              tolua_isstring(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // All three arguments are texts, so the check cannot notice two of them being swapped; their
  // order must match the command's.
  RunSetAnimeCommand(TextArgument(L, 1), TextArgument(L, 2), TextArgument(L, 3));
  return 0;
}

int tolua__playanime(lua_State* L) {
  CHECK_ARGS("_playanime", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isnoobj(L, 3, &tolua_err));
  RunPlayAnimeCommand(TextArgument(L, 1), TextArgument(L, 2));
  return 0;
}

int tolua__sprite(lua_State* L) {
  CHECK_ARGS("_sprite", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                            tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                            tolua_isstring(L, 5, 0, &tolua_err) && tolua_isboolean(L, 6, 0, &tolua_err) &&
                            tolua_isnoobj(L, 7, &tolua_err));
  // The file again comes before the name. The position keeps its fraction, and the loop argument
  // must be a real boolean or nil: a script that passes 1 fails the check.
  SpriteLayerArgs args;
  args.file = TextArgument(L, 1);
  args.name = TextArgument(L, 2);
  args.x = tolua_tonumber(L, 3, 0);
  args.y = tolua_tonumber(L, 4, 0);
  args.animation = TextArgument(L, 5);
  args.loop = tolua_toboolean(L, 6, 0) != 0;
  RunSpriteCommand(args);
  return 0;
}
