/*
 * Takes the engine's own data blocks out of an X file while D3DX loads it. Each hook compares the
 * block's GUID, locks its bytes through LockedData and copies what fits into the object or mesh.
 * Sizes and counts from the file are checked against the block before they are used. The hooks
 * return S_OK even for a block they cannot use, so bad user data costs only itself and not the
 * model.
 */
#include "model/object/user_data_loader.h"

#include <cstring>

#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/model_file_guids.h"
#include "model/object/model_log.h"
#include "vlib/log.h"

namespace {

constexpr float kTransformBlockDegreesToRadians = 0.017453292f;

// The locked bytes of a data object, unlocked when it goes.
class LockedData {
 public:
  explicit LockedData(ID3DXFileData* data) : data_(data) {
    const void* bytes = nullptr;
    result_ = data->Lock(&size_, &bytes);
    bytes_ = static_cast<const char*>(bytes);
    // Without bytes the size is zero too, so a size check alone keeps readers away from a null
    // pointer.
    if (!bytes_) size_ = 0;
  }
  ~LockedData() {
    // Only a successful Lock is paired with an Unlock.
    if (SUCCEEDED(result_)) data_->Unlock();
  }
  LockedData(const LockedData&) = delete;
  LockedData& operator=(const LockedData&) = delete;

  HRESULT result() const { return result_; }
  const char* bytes() const { return bytes_; }
  size_t size() const { return size_; }
  // Does no range check: the caller must know that four bytes are left at this offset. The copy
  // allows any alignment, which matters behind a name of arbitrary length.
  uint32_t Dword(size_t at) const {
    uint32_t value;
    std::memcpy(&value, bytes_ + at, sizeof value);
    return value;
  }
  // The length of the NUL-terminated text at `at`, or npos when it does not end in the data.
  size_t TextLength(size_t at) const {
    // The search is limited to the bytes left, and an offset at or past the end gives npos.
    const void* end = at < size_ ? std::memchr(bytes_ + at, '\0', size_ - at) : nullptr;
    return end ? static_cast<size_t>(static_cast<const char*>(end) - (bytes_ + at)) : std::string::npos;
  }

 private:
  ID3DXFileData* data_;
  const char* bytes_ = nullptr;
  size_t size_ = 0;
  HRESULT result_;
};

// Layout: 9 floats, scale x y z, rotation x y z in degrees, translation x y z.
void ReadTransform(D3DObject* object, const LockedData& block) {
  float v[9];
  // A longer block is accepted and its tail ignored; a shorter one leaves the base matrix as it
  // was.
  if (block.size() < sizeof v) {
    LogPrintf("D3DObjLoadUserData::LoadTopLevelData: transform block of %zu bytes, 36 needed \"%s\"",
              block.size(), object->NameForLog());
    return;
  }
  std::memcpy(v, block.bytes(), sizeof v);
  D3DXMATRIX scaling, rotationY, rotationX, rotationZ, translation;
  D3DXMatrixScaling(&scaling, v[0], v[1], v[2]);
  D3DXMatrixRotationY(&rotationY, v[4] * kTransformBlockDegreesToRadians);
  D3DXMatrixRotationX(&rotationX, v[3] * kTransformBlockDegreesToRadians);
  D3DXMatrixRotationZ(&rotationZ, v[5] * kTransformBlockDegreesToRadians);
  D3DXMatrixTranslation(&translation, v[6], v[7], v[8]);
  // Row vectors meet the leftmost matrix first: scale, turn about y, then x, then z, and move
  // last, so the translation is neither scaled nor turned. The angles are stored x y z, but y is
  // applied first.
  object->baseMatrix = scaling * rotationY * rotationX * rotationZ * translation;
}

// Layout: NUL-terminated set name, DWORD mode, DWORD count, count x (DWORD time, kind, value).
void ReadKeyTable(D3DObject* object, const LockedData& block) {
  const size_t nameLength = block.TextLength(0);
  // The npos test must come first. A found terminator means the block holds at least nameLength +
  // 1 bytes, so the subtraction cannot wrap; the 8 bytes are mode and count.
  if (nameLength == std::string::npos || block.size() - nameLength - 1 < 8) {
    LogPrintf("D3DObjLoadUserData::LoadTopLevelData: key table of %zu bytes without its header \"%s\"",
              block.size(), object->NameForLog());
    return;
  }
  const size_t header = nameLength + 1;
  const uint32_t mode = block.Dword(header);
  const uint32_t count = block.Dword(header + 4);
  const size_t room = block.size() - header - 8;
  // Dividing the room avoids a product that a huge count could overflow, and the test precedes the
  // allocation. With entries of 12 bytes, 30 bytes of room admit 2.
  if (count > room / sizeof(D3DObjectKeyEntry)) {
    LogPrintf("D3DObjLoadUserData::LoadTopLevelData: key table \"%s\" of %u entries has room for %zu \"%s\"",
              block.bytes(), count, room / sizeof(D3DObjectKeyEntry), object->NameForLog());
    return;
  }
  std::vector<D3DObjectKeyRecord> records(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Fills only the entry part of each record; anything else in it keeps its initial value.
    std::memcpy(&records[i].entry, block.bytes() + header + 8 + size_t{i} * sizeof(D3DObjectKeyEntry),
                sizeof(D3DObjectKeyEntry));
  }
  // The block starts with the terminated set name, so its first byte serves directly as the C
  // string.
  object->RegisterKeyTable(block.bytes(), D3DObjectKeyTable(mode, std::move(records)));
}

}  // namespace

HRESULT D3DObjLoadUserData::LoadTopLevelData(ID3DXFileData* childData) {
  GUID type{};
  if (FAILED(childData->GetType(&type))) return S_OK;
  const bool transform = type == kGuidObjectTransform;
  // Blocks of other types are passed over before anything is locked.
  if (!transform && !(type == kGuidObjectKeyTable)) return S_OK;
  const LockedData block(childData);
  if (FAILED(block.result())) return S_OK;
  if (transform) {
    ReadTransform(object_, block);
  } else {
    ReadKeyTable(object_, block);
  }
  return S_OK;
}

HRESULT D3DObjLoadUserData::LoadMeshChildData(D3DXMESHCONTAINER* meshContainer, ID3DXFileData* childData) {
  GUID type{};
  if (FAILED(childData->GetType(&type)) || !(type == kGuidMeshMaterialName)) return S_OK;
  // Valid only while the load creates its mesh containers as D3DMesh, since the cast checks
  // nothing.
  auto* mesh = static_cast<D3DMesh*>(meshContainer);
  const LockedData block(childData);
  HRESULT result = block.result();
  // The count alone takes four bytes and is read without a further check below.
  if (SUCCEEDED(result) && block.size() < 4) result = E_FAIL;
  // The names are optional: a block that cannot give them is logged and skipped, and the model
  // loads with the names its texture file names give.
  if (FAILED(result)) {
    LogModelFailure("D3DObjLoadUserData::LoadMeshChildData", result);
    return S_OK;
  }
  const uint32_t count = block.Dword(0);
  size_t at = 4;
  // The list of names is not grown here, so it must have its slots before this hook runs. A count
  // of 5 on a mesh with 3 slots fills 3, and a block that ends early fills fewer.
  for (uint32_t i = 0; i < count && i < mesh->materialNames.size() && at < block.size(); ++i) {
    const size_t length = block.TextLength(at);
    // Names read before the unterminated one stay in place.
    if (length == std::string::npos) break;
    mesh->materialNames[i] = std::string(block.bytes() + at, length);
    at += length + 1;
  }
  return S_OK;
}
