#pragma once
// X files read the way D3DX reads them: a file object holding registered templates opens a
// file in memory (text, binary or MSZIP-compressed) as an enumeration of its top-level data
// objects; each data object gives its template GUID, its name, its children and its data laid
// out in its template's member order (strings inline, NUL-terminated).
#include <cstddef>
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/d3d9/unknown.h"

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

inline constexpr HRESULT D3DXFERR_BADFILE = MakeHResult(0x8876038F);
inline constexpr HRESULT D3DXFERR_NOMOREOBJECTS = MakeHResult(0x88760393);

using D3DXF_FILELOADOPTIONS = uint32_t;
inline constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMMEMORY = 2;

// The memory a file is opened from; `name` (may be null) is what the log lines call it.
struct D3DXF_FILELOADMEMORY {
  const void* lpMemory;
  size_t dSize;
  const char* name;
};

class ID3DXFileData : public IUnknown {
 public:
  virtual HRESULT GetType(GUID* type) = 0;
  // With a null `name` only the size (NUL included) is given.
  virtual HRESULT GetName(char* name, size_t* size) = 0;
  virtual HRESULT Lock(size_t* size, const void** data) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetChildren(size_t* count) = 0;
  virtual HRESULT GetChild(size_t index, ID3DXFileData** child) = 0;
  virtual bool IsReference() = 0;
};

class ID3DXFileEnumObject : public IUnknown {
 public:
  virtual HRESULT GetChildren(size_t* count) = 0;
  virtual HRESULT GetChild(size_t index, ID3DXFileData** child) = 0;
};

class ID3DXFile : public IUnknown {
 public:
  // `data` is a whole X file whose templates join the ones this object knows.
  virtual HRESULT RegisterTemplates(const void* data, size_t size) = 0;
  // `source` is a D3DXF_FILELOADMEMORY; only loading from memory is offered.
  virtual HRESULT CreateEnumObject(const void* source, D3DXF_FILELOADOPTIONS options,
                                   ID3DXFileEnumObject** enumObject) = 0;
};

HRESULT D3DXFileCreate(ID3DXFile** file);

// The standard templates as X-file text, to be given to `RegisterTemplates`.
extern const char* const D3DRM_XTEMPLATES;
extern const size_t D3DRM_XTEMPLATE_BYTES;
