#pragma once
// Animation sets: named animations of scale, rotation and translation keys (times in the set's
// source ticks) plus callback keys, sampled at a position in seconds. A keyframed set holds its
// keys as given; a compressed set holds them in our packed form (`Compress`) and gives the same
// samples and callbacks.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/d3d9/unknown.h"

class ID3DXBuffer;

enum D3DXPLAYBACK_TYPE : uint32_t {
  D3DXPLAY_LOOP = 0,
  D3DXPLAY_ONCE = 1,
  D3DXPLAY_PINGPONG = 2,
};

struct D3DXKEY_VECTOR3 {
  float Time;
  D3DXVECTOR3 Value;
};

struct D3DXKEY_QUATERNION {
  float Time;
  D3DXQUATERNION Value;
};

struct D3DXKEY_CALLBACK {
  float Time;
  void* pCallbackData;
};

inline constexpr uint32_t D3DXCOMPRESS_DEFAULT = 0;

class ID3DXKeyframedAnimationSet;
class ID3DXCompressedAnimationSet;

class ID3DXAnimationSet : public IUnknown {
 public:
  virtual const char* GetName() = 0;
  // Seconds from the first tick to the last key of any animation.
  virtual double GetPeriod() = 0;
  // A track position in seconds mapped into the period by the playback type.
  virtual double GetPeriodicPosition(double position) = 0;
  virtual uint32_t GetNumAnimations() = 0;
  virtual HRESULT GetAnimationNameByIndex(uint32_t index, const char** name) = 0;
  virtual HRESULT GetAnimationIndexByName(const char* name, uint32_t* index) = 0;
  // Scale, rotation and translation of one animation at a periodic position (seconds). Any output
  // may be null.
  virtual HRESULT GetSRT(double periodicPosition, uint32_t animation, D3DXVECTOR3* scale,
                         D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;

  virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
  virtual double GetSourceTicksPerSecond() = 0;
  virtual uint32_t GetNumCallbackKeys() = 0;
  // Copies every callback key (GetNumCallbackKeys of them) into `keys`.
  virtual HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) = 0;

  // Stand-ins for asking the set for one of the two kinds: null when it is not of that kind.
  virtual ID3DXKeyframedAnimationSet* AsKeyframed() { return nullptr; }
  virtual ID3DXCompressedAnimationSet* AsCompressed() { return nullptr; }
};

class ID3DXKeyframedAnimationSet : public ID3DXAnimationSet {
 public:
  virtual HRESULT RegisterAnimationSRTKeys(const char* name, uint32_t numScaleKeys,
                                           uint32_t numRotationKeys, uint32_t numTranslationKeys,
                                           const D3DXKEY_VECTOR3* scaleKeys,
                                           const D3DXKEY_QUATERNION* rotationKeys,
                                           const D3DXKEY_VECTOR3* translationKeys,
                                           uint32_t* index) = 0;
  virtual uint32_t GetNumScaleKeys(uint32_t animation) = 0;
  virtual uint32_t GetNumRotationKeys(uint32_t animation) = 0;
  virtual uint32_t GetNumTranslationKeys(uint32_t animation) = 0;
  virtual HRESULT GetScaleKeys(uint32_t animation, D3DXKEY_VECTOR3* keys) = 0;
  virtual HRESULT GetRotationKeys(uint32_t animation, D3DXKEY_QUATERNION* keys) = 0;
  virtual HRESULT GetTranslationKeys(uint32_t animation, D3DXKEY_VECTOR3* keys) = 0;
  // Packs every animation's keys (not the callback keys) into a buffer for
  // D3DXCreateCompressedAnimationSet. `lossiness` and `hierarchy` are accepted and ignored: our
  // packing keeps every key exactly.
  virtual HRESULT Compress(uint32_t flags, float lossiness, const void* hierarchy,
                           ID3DXBuffer** compressedData) = 0;
};

class ID3DXCompressedAnimationSet : public ID3DXAnimationSet {
 public:
  virtual HRESULT GetCompressedData(ID3DXBuffer** compressedData) = 0;
};

HRESULT D3DXCreateKeyframedAnimationSet(const char* name, double ticksPerSecond,
                                        D3DXPLAYBACK_TYPE playback, uint32_t numAnimations,
                                        uint32_t numCallbackKeys,
                                        const D3DXKEY_CALLBACK* callbackKeys,
                                        ID3DXKeyframedAnimationSet** animationSet);

// Fails with D3DERR_INVALIDCALL on data that is not a whole packing of ours.
HRESULT D3DXCreateCompressedAnimationSet(const char* name, double ticksPerSecond,
                                         D3DXPLAYBACK_TYPE playback, ID3DXBuffer* compressedData,
                                         uint32_t numCallbackKeys,
                                         const D3DXKEY_CALLBACK* callbackKeys,
                                         ID3DXCompressedAnimationSet** animationSet);
