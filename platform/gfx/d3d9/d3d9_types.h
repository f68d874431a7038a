/*
 * Supplies the shared vocabulary of the device, buffer, surface and texture interfaces: formats,
 * flag bits, vertex layouts, and the structs that callers fill in or get back. The numeric values
 * are part of the contract, since callers may store them, combine them or pass them as plain
 * integers, so a constant must not be renumbered. Small constexpr helpers build the packed values,
 * such as colours, four-character codes, vertex format bits and shader versions, and nothing here
 * holds state.
 */
#pragma once
// Plain types, enumerations and flags of the Direct3D-9-shaped device, with the numbers the game
// code was written against. Only what the game uses is declared.
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/win/window_handle.h"

using D3DCOLOR = uint32_t;  // 0xAARRGGBB

// Each channel is cut to its low 8 bits, so 256 becomes 0 rather than spilling into the next
// channel. (255, 16, 32, 48) gives 0xFF102030.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// The first character lands in the lowest byte, so 'D','X','T','1' gives 0x31545844. Going through
// uint8_t first keeps a negative char from sign-extending over the other bytes.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

inline constexpr uint32_t D3D_SDK_VERSION = 32;
inline constexpr uint32_t D3DADAPTER_DEFAULT = 0;
inline constexpr uint32_t D3DENUM_WHQL_LEVEL = 2;

// Plain formats use small numbers and the rest are four-character codes in the same 32 bits; with
// four printable characters a code is far above 117, so the two kinds cannot collide. The numbers
// have gaps, so they do not suit a dense table index.
enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A2B10G10R10 = 31,
  // Names list channels from the highest bit down, so on a little-endian machine this one lies in
  // memory as R, G, B, A, while D3DFMT_A8R8G8B8 lies as B, G, R, A.
  D3DFMT_A8B8G8R8 = 32,
  D3DFMT_X8B8G8R8 = 33,
  D3DFMT_G16R16 = 34,
  D3DFMT_A2R10G10B10 = 35,
  D3DFMT_A16B16G16R16 = 36,
  D3DFMT_A8P8 = 40,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  D3DFMT_V8U8 = 60,
  D3DFMT_L6V5U5 = 61,
  D3DFMT_X8L8V8U8 = 62,
  D3DFMT_Q8W8V8U8 = 63,
  D3DFMT_V16U16 = 64,
  D3DFMT_A2W10V10U10 = 67,
  D3DFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'),
  D3DFMT_R8G8_B8G8 = MakeFourCC('R', 'G', 'B', 'G'),
  D3DFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2'),
  D3DFMT_G8R8_G8B8 = MakeFourCC('G', 'R', 'G', 'B'),
  D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
  // DXT2 and DXT4 use the block layouts of DXT3 and DXT5; they differ only in saying that colour
  // is already multiplied by alpha.
  D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
  D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
  D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
  D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_L16 = 81,
  D3DFMT_D32F_LOCKABLE = 82,
  D3DFMT_D24FS8 = 83,
  D3DFMT_VERTEXDATA = 100,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_Q16W16V16U16 = 110,
  D3DFMT_MULTI2_ARGB8 = MakeFourCC('M', 'E', 'T', '1'),
  D3DFMT_R16F = 111,
  D3DFMT_G16R16F = 112,
  D3DFMT_A16B16G16R16F = 113,
  D3DFMT_R32F = 114,
  D3DFMT_G32R32F = 115,
  D3DFMT_A32B32G32R32F = 116,
  D3DFMT_CxV8U8 = 117,
};

enum D3DDEVTYPE : uint32_t {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3,
  D3DDEVTYPE_NULLREF = 4,
};

enum D3DMULTISAMPLE_TYPE : uint32_t {
  D3DMULTISAMPLE_NONE = 0,
  D3DMULTISAMPLE_NONMASKABLE = 1,
};

enum D3DSWAPEFFECT : uint32_t {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
};

enum D3DPOOL : uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Faces are numbered without gaps in the order of OpenGL's cube map targets, and face / 2 gives
// the axis: 0 for X, 1 for Y, 2 for Z.
enum D3DCUBEMAP_FACES : uint32_t {
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

enum D3DBACKBUFFER_TYPE : uint32_t {
  D3DBACKBUFFER_TYPE_MONO = 0,
};

enum D3DSCANLINEORDERING : uint32_t {
  D3DSCANLINEORDERING_UNKNOWN = 0,
  D3DSCANLINEORDERING_PROGRESSIVE = 1,
};

// The values are sparse: texture matrices sit at 16 plus the stage and world matrices start at
// 256, so storage indexed by this value needs a mapping.
enum D3DTRANSFORMSTATETYPE : uint32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_TEXTURE2 = 18,
  D3DTS_TEXTURE3 = 19,
  D3DTS_TEXTURE7 = 23,
  D3DTS_WORLD = 256,
};
// Index 0 is D3DTS_WORLD itself and index 3 gives 259. The index is not range-checked.
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(uint32_t index) {
  return static_cast<D3DTRANSFORMSTATETYPE>(256 + index);
}

// Draw calls take a primitive count, not a vertex count: 10 triangles need 30 vertices as a list
// but 12 as a strip or a fan.
enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Behaviour flags of device creation.
inline constexpr uint32_t D3DCREATE_FPU_PRESERVE = 0x02;
inline constexpr uint32_t D3DCREATE_MULTITHREADED = 0x04;
inline constexpr uint32_t D3DCREATE_PUREDEVICE = 0x10;
// Software, hardware and mixed vertex processing are alternatives; Direct3D expects exactly one of
// the three.
inline constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

inline constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
inline constexpr uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;

inline constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x0;
inline constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 0x1;
inline constexpr uint32_t D3DPRESENT_INTERVAL_TWO = 0x2;
// These are bits, not counts: three is 0x4 and four is 0x8, which lets several intervals be
// combined in a capability mask.
inline constexpr uint32_t D3DPRESENT_INTERVAL_THREE = 0x4;
inline constexpr uint32_t D3DPRESENT_INTERVAL_FOUR = 0x8;
inline constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

inline constexpr uint32_t D3DCLEAR_TARGET = 0x1;
inline constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
inline constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

inline constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
inline constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
inline constexpr uint32_t D3DUSAGE_DONOTCLIP = 0x20;
inline constexpr uint32_t D3DUSAGE_POINTS = 0x40;
inline constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
inline constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;

inline constexpr uint32_t D3DLOCK_READONLY = 0x10;
inline constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
// With this flag the caller promises not to touch data that earlier draws may still read; breaking
// the promise can corrupt those draws.
inline constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
// The old contents are given up, so everything that later draws need must be written again.
inline constexpr uint32_t D3DLOCK_DISCARD = 0x2000;
inline constexpr uint32_t D3DLOCK_DONOTWAIT = 0x4000;
inline constexpr uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Cursor placement flag.
inline constexpr uint32_t D3DCURSOR_IMMEDIATE_UPDATE = 0x1;

// Clip plane enable bits of D3DRS_CLIPPLANEENABLE.
inline constexpr uint32_t D3DCLIPPLANE0 = 0x1;

// Flexible vertex format bits.
inline constexpr uint32_t D3DFVF_XYZ = 0x002;
inline constexpr uint32_t D3DFVF_XYZRHW = 0x004;
// Position types are codes within these bits, not independent flags: D3DFVF_XYZB1 (0x006) also
// contains the bit of D3DFVF_XYZ. Mask first, then compare for equality: 0x152 & 0x400E is 0x002,
// plain XYZ.
inline constexpr uint32_t D3DFVF_POSITION_MASK = 0x400E;
inline constexpr uint32_t D3DFVF_NORMAL = 0x010;
inline constexpr uint32_t D3DFVF_PSIZE = 0x020;
inline constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
inline constexpr uint32_t D3DFVF_SPECULAR = 0x080;
// The blend weight variants go up in steps of 2, from 0x006 for one weight to 0x00E for five.
inline constexpr uint32_t D3DFVF_XYZB1 = 0x006;
inline constexpr uint32_t D3DFVF_XYZB2 = 0x008;
inline constexpr uint32_t D3DFVF_XYZB3 = 0x00A;
inline constexpr uint32_t D3DFVF_XYZB4 = 0x00C;
inline constexpr uint32_t D3DFVF_XYZB5 = 0x00E;
inline constexpr uint32_t D3DFVF_XYZW = 0x4002;
// This field is a number rather than a set of flags: for 0x152, (0x152 & 0xF00) >> 8 gives 1
// texture coordinate set.
inline constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr uint32_t D3DFVF_TEX0 = 0x000;
inline constexpr uint32_t D3DFVF_TEX1 = 0x100;
inline constexpr uint32_t D3DFVF_TEX2 = 0x200;
inline constexpr uint32_t D3DFVF_TEX3 = 0x300;
inline constexpr uint32_t D3DFVF_TEX4 = 0x400;
inline constexpr uint32_t D3DFVF_LASTBETA_UBYTE4 = 0x1000;
inline constexpr uint32_t D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
// Per-set texture coordinate sizes: two bits per set from bit 16 (0 = two floats).
inline constexpr uint32_t D3DFVF_TEXTUREFORMAT1 = 3;
inline constexpr uint32_t D3DFVF_TEXTUREFORMAT2 = 0;
inline constexpr uint32_t D3DFVF_TEXTUREFORMAT3 = 1;
inline constexpr uint32_t D3DFVF_TEXTUREFORMAT4 = 2;
// The codes are not the sizes: 3 stands for one float and 1 for three. The result is meant to be
// ORed into the format, so set 1 with one float gives 3 << 18 = 0xC0000. Sets 0 to 7 fill bits 16
// to 31; a set of 8 would shift by the full 32 bits, which is undefined.
constexpr uint32_t D3DFVF_TEXCOORDSIZE1(uint32_t set) { return D3DFVF_TEXTUREFORMAT1 << (set * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE3(uint32_t set) { return D3DFVF_TEXTUREFORMAT3 << (set * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE4(uint32_t set) { return D3DFVF_TEXTUREFORMAT4 << (set * 2 + 16); }

// Both views share the same 16 floats, and the named members count from 1 while m counts from 0,
// so _23 is m[1][2]. Direct3D multiplies row vectors, which puts a translation in _41, _42 and
// _43.
struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

enum D3DLIGHTTYPE : uint32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT9 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  // Brightness at distance d is scaled by 1 / (Attenuation0 + Attenuation1 * d + Attenuation2 * d
  // * d). With 1, 0 and 0.25, a point at distance 2 gets 1 / (1 + 1) = 0.5.
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;  // inner cone angle, radians
  float Phi;    // outer cone angle, radians
};

// Ambient comes before Specular here but after it in D3DLIGHT9, so a positional initializer cannot
// be carried from one to the other.
struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

// Vertex declarations: one element per attribute, ended by D3DDECL_END().
enum D3DDECLTYPE : uint8_t {
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  // The N types are normalized: a byte of 255 reads as 1.0 here but as 255.0 from
  // D3DDECLTYPE_UBYTE4.
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_SHORT2N = 9,
  D3DDECLTYPE_SHORT4N = 10,
  D3DDECLTYPE_USHORT2N = 11,
  D3DDECLTYPE_USHORT4N = 12,
  D3DDECLTYPE_FLOAT16_2 = 15,
  D3DDECLTYPE_FLOAT16_4 = 16,
  D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : uint8_t { D3DDECLMETHOD_DEFAULT = 0 };

enum D3DDECLUSAGE : uint8_t {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_PSIZE = 4,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10,
  D3DDECLUSAGE_FOG = 11,
  D3DDECLUSAGE_DEPTH = 12,
};

// Offset counts bytes from the start of a vertex within its own stream, so elements in different
// streams can share an offset.
struct D3DVERTEXELEMENT9 {
  uint16_t Stream;  // 0xFF ends the list
  uint16_t Offset;
  uint8_t Type;     // D3DDECLTYPE
  uint8_t Method;   // D3DDECLMETHOD
  uint8_t Usage;    // D3DDECLUSAGE
  uint8_t UsageIndex;
};
// Code that walks a declaration has no other length to go by, so this must be the last element. A
// position and a normal make an array of 3.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }
// The end marker is not counted, so an array for the longest declaration needs 65 entries.
inline constexpr uint32_t MAXD3DDECLLENGTH = 64;

struct D3DVIEWPORT9 {
  uint32_t X;
  uint32_t Y;
  uint32_t Width;
  uint32_t Height;
  float MinZ;
  float MaxZ;
};

// x2 and y2 lie just outside the area: {0, 0, 64, 32} covers 64 by 32 pixels.
struct D3DRECT {
  int32_t x1, y1, x2, y2;
};

struct D3DDISPLAYMODE {
  uint32_t Width;
  uint32_t Height;
  uint32_t RefreshRate;  // Hz; 0 = the adapter's default
  D3DFORMAT Format;
};

struct D3DDISPLAYMODEEX {
  // Six 4-byte members make the 24; adding a member would change it.
  uint32_t Size;  // sizeof(D3DDISPLAYMODEEX), 24
  uint32_t Width;
  uint32_t Height;
  uint32_t RefreshRate;
  D3DFORMAT Format;
  D3DSCANLINEORDERING ScanLineOrdering;
};

struct D3DPRESENT_PARAMETERS {
  uint32_t BackBufferWidth;
  uint32_t BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  uint32_t BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  uint32_t MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  // Nonzero means true; the 4-byte integer matches the width of a Win32 BOOL.
  int32_t Windowed;
  int32_t EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  uint32_t Flags;
  uint32_t FullScreen_RefreshRateInHz;
  uint32_t PresentationInterval;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  uint32_t MultiSampleQuality;
  uint32_t Width;
  uint32_t Height;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which can exceed the width times the pixel size, so step by
  // Pitch: row y starts at pBits + y * Pitch. For DXT formats a row is a row of 4x4 blocks.
  int32_t Pitch;
  void* pBits;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;  // D3DFMT_VERTEXDATA
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  uint32_t Size;
  uint32_t FVF;
};

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;  // D3DFMT_INDEX16 or D3DFMT_INDEX32
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  // In bytes, so 6 indices take 12 as D3DFMT_INDEX16 and 24 as D3DFMT_INDEX32.
  uint32_t Size;
};

struct D3DCLIPSTATUS9 {
  uint32_t ClipUnion;
  uint32_t ClipIntersection;
};

struct D3DADAPTER_IDENTIFIER9 {
  char Driver[512];
  char Description[512];
  char DeviceName[32];
  int64_t DriverVersion;  // four 16-bit parts, most significant first
  uint32_t VendorId;
  uint32_t DeviceId;
  uint32_t SubSysId;
  uint32_t Revision;
  uint8_t DeviceIdentifier[16];
  uint32_t WHQLLevel;
};

// The high word marks the shader kind, so vertex 3.0 is 0xFFFE0300 and pixel 3.0 is 0xFFFF0300.
// Within one kind, versions compare correctly as plain integers as long as minor stays below 256.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) {
  return 0xFFFE0000 | (major << 8) | minor;
}
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) {
  return 0xFFFF0000 | (major << 8) | minor;
}
// The mask drops the shader kind, so this works on both: 0xFFFE0300 and 0xFFFF0300 each give 3.
constexpr uint32_t D3DSHADER_VERSION_MAJOR(uint32_t version) { return (version >> 8) & 0xFF; }
constexpr uint32_t D3DSHADER_VERSION_MINOR(uint32_t version) { return version & 0xFF; }

inline constexpr uint32_t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20;

inline constexpr uint32_t D3DDEVCAPS_EXECUTESYSTEMMEMORY = 0x10;
inline constexpr uint32_t D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x40;
inline constexpr uint32_t D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;
inline constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
inline constexpr uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x80000;

inline constexpr uint32_t D3DPRASTERCAPS_SCISSORTEST = 0x1000000;

inline constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
inline constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x4;
inline constexpr uint32_t D3DPTEXTURECAPS_MIPMAP = 0x4000;

// TextureFilterCaps bits.
inline constexpr uint32_t D3DPTFILTERCAPS_MINFPOINT = 0x00000100;
inline constexpr uint32_t D3DPTFILTERCAPS_MINFLINEAR = 0x00000200;
inline constexpr uint32_t D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400;
// Minification bits start at bit 8, mip bits at bit 16 and magnification bits at bit 24, so a test
// for linear filtering needs the constant of the right group.
inline constexpr uint32_t D3DPTFILTERCAPS_MIPFPOINT = 0x00010000;
inline constexpr uint32_t D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000;
inline constexpr uint32_t D3DPTFILTERCAPS_MAGFPOINT = 0x01000000;
inline constexpr uint32_t D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000;
inline constexpr uint32_t D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000;

// The adapter's capabilities (the members the game reads).
struct D3DCAPS9 {
  D3DDEVTYPE DeviceType;
  uint32_t AdapterOrdinal;
  uint32_t Caps;
  uint32_t Caps2;
  uint32_t Caps3;
  // A mask of D3DPRESENT_INTERVAL_ bits. D3DPRESENT_INTERVAL_DEFAULT is 0, so it cannot be tested
  // for with an AND.
  uint32_t PresentationIntervals;
  uint32_t DevCaps;
  uint32_t TextureCaps;
  uint32_t TextureFilterCaps;
  uint32_t MaxTextureWidth;
  uint32_t MaxTextureHeight;
  uint32_t MaxAnisotropy;
  uint32_t MaxTextureBlendStages;
  uint32_t MaxSimultaneousTextures;
  uint32_t MaxActiveLights;
  uint32_t MaxPrimitiveCount;
  uint32_t MaxVertexIndex;
  uint32_t MaxStreams;
  uint32_t MaxStreamStride;
  // In the form made by D3DVS_VERSION, so compare it with that helper and not with a bare major
  // number.
  uint32_t VertexShaderVersion;
  uint32_t MaxVertexShaderConst;
  uint32_t PixelShaderVersion;
  uint32_t NumSimultaneousRTs;
  uint32_t RasterCaps;
};
