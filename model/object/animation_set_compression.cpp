// Turning a model's animation sets into compressed sets that carry the callback keys of their
// key tables and one end key a thirtieth of a second before the period.
#include <cstdlib>
#include <vector>

#include "model/object/d3d_object.h"
#include "model/object/d3d_object_handler.h"
#include "model/object/model_log.h"
#include "platform/gfx/effect/d3dx_effect.h"

namespace {

// The last key of a set sits this far before its end. D3DObject::Advance steps the controller by
// at most the same thirtieth of a second.
constexpr double kEndKeyLeadSeconds = 1.0 / 30.0;

// Only an uncompressed set answers AsKeyframed and only a compressed one AsCompressed, so the
// caller must say which kind it holds; the wrong kind gives E_FAIL. On success the caller owns the
// buffer.
HRESULT CompressedDataOf(ID3DXAnimationSet* set, bool fromCompressed, ID3DXBuffer** data) {
  if (fromCompressed) {
    ID3DXCompressedAnimationSet* compressed = set->AsCompressed();
    return compressed ? compressed->GetCompressedData(data) : E_FAIL;
  }
  ID3DXKeyframedAnimationSet* keyframed = set->AsKeyframed();
  return keyframed ? keyframed->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, data) : E_FAIL;
}

}  // namespace

HRESULT D3DObject::CompressAnimationSets() { return ReplaceAnimationSets(false); }

HRESULT D3DObject::RecompressAnimationSets() { return ReplaceAnimationSets(true); }

// Works in two passes: the loop builds the replacements while the controller stays as it was, then
// the pairs are swapped. Swapping inside the loop would shift the indices it walks by.
HRESULT D3DObject::ReplaceAnimationSets(bool fromCompressed) {
  std::vector<ComPtr<ID3DXAnimationSet>> olds;
  std::vector<ComPtr<ID3DXCompressedAnimationSet>> replacements;
  HRESULT result = S_OK;
  const uint32_t count = controller->GetNumAnimationSets();
  for (uint32_t i = 0; i < count; ++i) {
    ID3DXAnimationSet* rawSet = nullptr;
    result = controller->GetAnimationSet(i, &rawSet);
    // Nothing has been swapped yet, so this return leaves the controller's sets unchanged.
    if (FAILED(result)) return result;
    const ComPtr<ID3DXAnimationSet> set = ComPtr<ID3DXAnimationSet>::Adopt(rawSet);
    D3DXPLAYBACK_TYPE playback = set->GetPlaybackType();
    const double ticks = set->GetSourceTicksPerSecond();
    const double period = set->GetPeriod();
    std::vector<D3DXKEY_CALLBACK> keys;
    if (keyTables) {
      const auto table = keyTables->find(set->GetName() ? set->GetName() : "");
      if (table != keyTables->end()) {
        for (size_t k = 0; k < table->second.records().size(); ++k) {
          keys.push_back({static_cast<float>(table->second.records()[k].entry.time), table->second.CallbackData(k)});
        }
        // A key table overrides the playback type of the set as well as supplying its callbacks.
        playback = static_cast<D3DXPLAYBACK_TYPE>(table->second.mode());
      }
    }
    // Key times are in ticks, hence the products. With a period of 2 s at 4800 ticks per second,
    // the key lies at 9600 - 160 = 9440.
    keys.push_back({static_cast<float>(period * ticks - ticks * kEndKeyLeadSeconds), nullptr});
    ID3DXBuffer* rawData = nullptr;
    result = CompressedDataOf(set.get(), fromCompressed, &rawData);
    // A set that cannot be converted is skipped and stays registered in its old form.
    if (FAILED(result)) continue;
    const ComPtr<ID3DXBuffer> data = ComPtr<ID3DXBuffer>::Adopt(rawData);
    ID3DXCompressedAnimationSet* replacement = nullptr;
    result = D3DXCreateCompressedAnimationSet(set->GetName(), ticks, playback, data.get(),
                                              static_cast<uint32_t>(keys.size()), keys.data(), &replacement);
    if (FAILED(result)) continue;
    olds.push_back(set);
    replacements.push_back(ComPtr<ID3DXCompressedAnimationSet>::Adopt(replacement));
  }
  // Sets may end up under other indices after this, so a name map built earlier no longer holds;
  // AssignEvent rebuilds it afterwards.
  for (size_t i = 0; i < olds.size(); ++i) {
    controller->UnregisterAnimationSet(olds[i].get());
    controller->RegisterAnimationSet(replacements[i].get());
  }
  return result;
}

HRESULT D3DObject::AssignEvent() {
  if (!controller) {
    LogModelFailure("D3DObject::AssignEvent", E_FAIL);
    return E_FAIL;
  }
  // The flag records that the sets were compressed once. Later calls must start from the
  // compressed data, for example to take in key tables registered since.
  if ((flags & kFlagSetsCompressed) == 0) {
    CompressAnimationSets();
    flags |= kFlagSetsCompressed;
  } else {
    RecompressAnimationSets();
  }
  // Makes the next Update evaluate the controller even when it is given zero seconds.
  flags |= kFlagAdvanceAlways;
  localTime = 0.0;
  controller->ResetTime();
  if (!handler) handler = std::make_unique<D3DObjectHandler>(this);
  BuildAnimationNames();
  return S_OK;
}
