#include "bindings/scene_layer_bindings.h"

#include <tolua++.h>

#include "bindings/tolua_number.h"
#include "device/sprite/scene_layers.h"
#include "script/layer_effect_command.h"
#include "script/picture_layer_commands.h"
#include "script/rule_transition_command.h"

// Each binding tests all its arguments before it acts, in the shape tolua++ generates; the
// error leaves through longjmp, so nothing with a destructor lives in these frames.

#define CHECK_ARGS(binding, test)                                     \
  tolua_Error tolua_err;                                              \
  if (!(test)) {                                                      \
    tolua_error(L, "#ferror in function '" binding "'.", &tolua_err); \
    return 0;                                                         \
  }

namespace {

const char* Text(lua_State* L, int index) {
  const char* text = tolua_tostring(L, index, nullptr);
  return text ? text : "";
}

int32_t Integer(lua_State* L, int index) { return ScriptNumberToInt32(tolua_tonumber(L, index, 0)); }

void Clear(const char* name) {
  if (*name == '\0') {
    ClearLayers(nullptr);
    g_SceneBackgroundColor = 0xFF000000;
    return;
  }
  ClearLayers(name);
}

void Rename(const char* old, const char* name) {
  LayerEntry* entry = FindLayerEntry(old);
  if (!entry) return;
  entry->name = name;
  if (entry->layer) entry->layer->SetName(name);
  if (entry->sprite) entry->sprite->name = name;
  g_LastLayerName = name;
}

void SetPriority(const char* name, int32_t priority) {
  LayerEntry* entry = FindLayerEntry(name);
  if (!entry || priority < 0) return;
  entry->priority = priority;
  g_LastLayerName = entry->name;
}

void BlockThumbnail(const char* name, bool block) {
  LayerEntry* entry = FindLayerEntry(name);
  if (!entry) return;
  // A blocking layer's running animation holds the save thumbnail back.
  entry->excluded = !block;
  g_LastLayerName = entry->name;
}

}  // namespace

int tolua__clear(lua_State* L) {
  CHECK_ARGS("_clear", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  Clear(Text(L, 1));
  return 0;
}

int tolua__rename(lua_State* L) {
  CHECK_ARGS("_rename", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  Rename(Text(L, 1), Text(L, 2));
  return 0;
}

int tolua__priority(lua_State* L) {
  CHECK_ARGS("_priority", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                              tolua_isnoobj(L, 3, &tolua_err));
  SetPriority(Text(L, 1), Integer(L, 2));
  return 0;
}

int tolua__block_thumbnail(lua_State* L) {
  CHECK_ARGS("_block_thumbnail", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 3, &tolua_err));
  BlockThumbnail(Text(L, 1), tolua_toboolean(L, 2, 0) != 0);
  return 0;
}

int tolua__setbgcolor(lua_State* L) {
  CHECK_ARGS("_setbgcolor", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  const auto channel = [&](int index) { return static_cast<uint32_t>(Integer(L, index)) & 0xFF; };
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
  LayerEffectArgs args;
  args.type = Integer(L, 1);
  args.x = tolua_tonumber(L, 2, 0);
  args.y = tolua_tonumber(L, 3, 0);
  args.a = Integer(L, 4);
  args.r = Integer(L, 5);
  args.g = Integer(L, 6);
  args.b = Integer(L, 7);
  args.text = Text(L, 8);
  args.time = tolua_tonumber(L, 9, 0);
  args.ease = Integer(L, 10);
  RunLayerEffect(args);
  return 0;
}

int tolua__layer(lua_State* L) {
  CHECK_ARGS("_layer", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                           tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                           tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isnumber(L, 8, 0, &tolua_err) &&
                           tolua_isnumber(L, 9, 0, &tolua_err) && tolua_isnoobj(L, 10, &tolua_err));
  PictureLayerArgs args;
  args.file = Text(L, 1);
  args.name = Text(L, 2);
  args.a = Integer(L, 3);
  args.r = Integer(L, 4);
  args.g = Integer(L, 5);
  args.b = Integer(L, 6);
  args.priority = Integer(L, 7);
  args.width = tolua_tonumber(L, 8, 0);
  args.height = tolua_tonumber(L, 9, 0);
  RunLayerCommand(args);
  return 0;
}

int tolua__l2d_layer(lua_State* L) {
  CHECK_ARGS("_l2d_layer", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  RunLive2DLayerCommand(Text(L, 1), Text(L, 2));
  return 0;
}

int tolua__trans(lua_State* L) {
  CHECK_ARGS("_trans", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  RunTransCommand(Text(L, 1), Text(L, 2), static_cast<float>(tolua_tonumber(L, 3, 0)));
  return 0;
}
