#pragma once
// The ambient scene family: the particle kind, area, camera and field of view of the ambient
// particle scene, and its making, flags and release.
struct lua_State;

int tolua__SceneSetInfo(lua_State* L);
int tolua__SceneSetArea(lua_State* L);
int tolua__SceneSetCamera(lua_State* L);
int tolua__SceneSetFov(lua_State* L);
int tolua__SceneExec(lua_State* L);
int tolua__SceneIsActive(lua_State* L);
int tolua__SceneIsVisible(lua_State* L);
int tolua__SceneSetActive(lua_State* L);
int tolua__SceneSetVisible(lua_State* L);
int tolua__SceneRelease(lua_State* L);
