#pragma once
// Each field frame starts here: the shared targets, images, shadow maps and field material
// effect are made, resized or released to suit the user's graphics settings, the device and the
// features of the loaded fields; what cannot be had turns its feature bit off.
#include <cstdint>

class CFieldMap;
struct SFieldSetting;

void PrepareFieldRender(const SFieldSetting& setting, CFieldMap* map);

// 256 doubled until it reaches the smaller back-buffer side.
uint32_t FieldTargetBaseFor(uint32_t width, uint32_t height);
