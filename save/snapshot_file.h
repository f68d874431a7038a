#pragma once
// A slot's picture on disk: written from a captured texture, read back into a texture.
#include <cstdint>
#include <string>

#include "save/format/snapshot_format.h"

class D3DTexture;

namespace velkor::save {

bool WriteSnapshotFile(const wchar_t* path, int slot, const char* label, const uint8_t* bmp, uint32_t size,
                       bool flag);
// 0 written; 2 not written (and the slot's old picture deleted).
int SaveSnapshot(int slot, D3DTexture* texture, bool flag, const char* label);
// 0 loaded (`out` holds a new reference); 1 no valid picture (label empty).
int LoadSnapshot(int kind, int slot, D3DTexture*& out, bool& flag, std::string& label);
bool DeleteSnapshot(int slot);

}  // namespace velkor::save
