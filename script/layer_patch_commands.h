#pragma once
// `_patch`, `_preload_animepage` and `_apply_animepage`: difference pictures painted into a
// picture layer at once, or kept with it to be painted by number later. An empty layer name
// stands for the last layer.
#include <cstdint>
#include <string>

// The picture a script names: "..\" reaches from the data root, anything else lies in "visual".
std::string ScriptPictureName(const char* file);

void RunPatchCommand(const char* layer, const char* file, int32_t x, int32_t y);
// The new patch's number, the last one's after a failed read, -1 without the layer.
int32_t RunPreloadAnimePageCommand(const char* layer, const char* file, int32_t x, int32_t y);
void RunApplyAnimePageCommand(int32_t index, const char* layer);
