#pragma once
// The operations of the scenario player's layer list: lookups by name, removal by pattern,
// the priority order and the once-a-frame run of every layer's pages.
#include <cstdint>
#include <string>
#include <vector>

#include "device/sprite/scenario_layer_list.h"
#include "platform/win/types.h"

// The name of the layer a layer command made or named last; commands given an empty name use it.
extern std::string g_LastLayerName;
// The colour the scenario screen is cleared with before its layers are drawn.
extern uint32_t g_SceneBackgroundColor;
// The screen scale of the scenario picture (window size over 1280x720) and the top-left corner
// of the 1280x720 game area in the window.
extern float g_SceneScreenScale;
extern float g_SceneScreenOffsetX, g_SceneScreenOffsetY;
// The game area inside the back buffer (left and top are the screen offset).
extern platform::win::RECT g_SceneGameArea;
// When installed and answering a value of 0 or more, that real time replaces the frame time of
// `UpdateSceneLayers` (the scenario's realtime-scene flag).
extern double (*g_SceneRealtimeStep)();

// The first entry whose name begins with `prefix` (any case); an empty prefix finds the first.
LayerEntry* FindLayerEntry(const char* prefix);
LayerEntry* FindLayerEntryByPlane(const CLayer* plane);
// The first plane (sprite) entry whose whole name equals `name` in any case.
CLayer* FindLayerPlane(const char* name);
CSprite* FindLayerSprite(const char* name);

// Null removes every entry; "*" and a name removes every entry not of that name; any other
// text removes the entries of that name (any case).
void ClearLayers(const char* pattern);

// Mode 0 replaces `target` by `source`, 1 puts `source` before it, 2 after it; `source` is
// left empty (any other mode drops `source`).
void SpliceAnimePages(std::vector<AnimePage>& target, std::vector<AnimePage>& source, int mode);
// The splice on the layer's pages; a move page frees the layer from its stand slot. Answers the
// number of pages.
int SetLayerAnimePages(CLayer& layer, std::vector<AnimePage>& source, int mode);

// Lower priority first; of equal priorities the plane further right first; stable.
void SortSceneLayers();
// Sorts the list and runs each entry's pages; an entry whose pages stop leaves the list.
void UpdateSceneLayers(double dt);
