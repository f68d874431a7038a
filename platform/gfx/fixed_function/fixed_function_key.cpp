/*
 * Condenses the render states, the vertex layout and the kinds of the bound textures into the key
 * of a generated program. State that cannot affect the result is left at the key's defaults or
 * folded to one value, so that draws differing only there share a key. The vertex elements are
 * read first, because the material sources depend on which colours the vertices carry; lights,
 * fog, alpha test and finally the active texture stages follow.
 */
#include "platform/gfx/fixed_function/fixed_function_key.h"

namespace platform::gfx {
namespace {

bool KnownOp(uint32_t op) { return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP; }

// Keeps the source and the two modifier bits and drops the rest. A source beyond D3DTA_CONSTANT is
// read as D3DTA_CURRENT: 0x17 has source 7, so it becomes 0x11, with the complement bit kept.
uint8_t Argument(uint32_t arg) {
  uint32_t source = arg & D3DTA_SELECTMASK;
  if (source > D3DTA_CONSTANT) source = D3DTA_CURRENT;
  return static_cast<uint8_t>(source | (arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)));
}

// Arguments an operation reads (bit 0 arg0, bit 1 arg1, bit 2 arg2), so that states it ignores
// do not make programs of their own.
unsigned ArgumentsRead(uint32_t op) {
  switch (op) {
    case D3DTOP_DISABLE: return 0;
    case D3DTOP_SELECTARG1: return 2;
    case D3DTOP_SELECTARG2: return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return 7;
    default: return 6;
  }
}

void SetArguments(const TextureStageStates& stages, uint32_t s, uint32_t op,
                  D3DTEXTURESTAGESTATETYPE arg0, D3DTEXTURESTAGESTATETYPE arg1,
                  D3DTEXTURESTAGESTATETYPE arg2, std::array<uint8_t, 3>* args) {
  // Unread arguments are stored as 0, which is also D3DTA_DIFFUSE, so the arguments mean something
  // only together with the operation.
  const unsigned read = ArgumentsRead(op);
  const D3DTEXTURESTAGESTATETYPE types[3] = {arg0, arg1, arg2};
  for (int i = 0; i < 3; ++i) {
    (*args)[i] = (read & (1u << i)) ? Argument(stages.get(s, types[i])) : 0;
  }
}

// A vertex colour counts only if colour vertices are enabled and the layout holds it; everything
// else falls back to the material.
uint8_t MaterialSource(uint32_t source, bool colorVertex, bool hasDiffuse, bool hasSpecular) {
  if (!colorVertex) return D3DMCS_MATERIAL;
  if (source == D3DMCS_COLOR1 && hasDiffuse) return D3DMCS_COLOR1;
  if (source == D3DMCS_COLOR2 && hasSpecular) return D3DMCS_COLOR2;
  return D3DMCS_MATERIAL;
}

bool FogMode(uint32_t mode) { return mode >= D3DFOG_EXP && mode <= D3DFOG_LINEAR; }

// Without a texture, a stage that selects the texture passes its other argument on instead,
// as Direct3D does: untextured draws with the default stages keep the diffuse alpha. Other
// operations read the missing texture as opaque white.
uint32_t SelectAroundMissingTexture(uint32_t op, uint32_t arg1, uint32_t arg2) {
  auto isTexture = [](uint32_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  // When both arguments select the texture, the operation still ends up on a texture argument,
  // which then reads as white.
  if (op == D3DTOP_SELECTARG1 && isTexture(arg1)) return D3DTOP_SELECTARG2;
  if (op == D3DTOP_SELECTARG2 && isTexture(arg2)) return D3DTOP_SELECTARG1;
  return op;
}

}  // namespace

// Stages run from 0 up to the first one whose colour operation is disabled or unknown; MODULATE,
// DISABLE, ADD gives 1, and the third stage is ignored.
uint32_t ActiveStageCount(const TextureStageStates& stages) {
  uint32_t count = 0;
  while (count < TextureStageStates::kStages) {
    const uint32_t op = stages.get(count, D3DTSS_COLOROP);
    if (op == D3DTOP_DISABLE || !KnownOp(op)) break;
    ++count;
  }
  return count;
}

VertexBlend DescribeVertexBlend(const DeviceStates& states) {
  VertexBlend blend;
  const uint32_t mode = states.render(D3DRS_VERTEXBLEND);
  if (mode >= D3DVBF_1WEIGHTS && mode <= D3DVBF_3WEIGHTS) {
    // The last weight is implied by the others, so n weights blend n + 1 matrices: D3DVBF_3WEIGHTS
    // gives 4.
    blend.matrices = static_cast<uint8_t>(mode + 1);
  } else if (mode != D3DVBF_0WEIGHTS) {
    return blend;  // disabled, tweening or unknown: the world matrix alone
  }
  // D3DVBF_0WEIGHTS also gets here with the default matrix count, as its vertices may still choose
  // their matrix by index.
  blend.indexed = states.render(D3DRS_INDEXEDVERTEXBLENDENABLE) != 0;
  return blend;
}

FixedFunctionKey BuildFixedFunctionKey(const FixedFunctionDevice& device, const VertexInput& input,
                                       const std::array<uint8_t, 8>& textureKinds) {
  const DeviceStates& rs = device.states;
  FixedFunctionKey key;
  key.pretransformed = input.pretransformed;
  for (const VertexElement& e : input.used()) {
    const int components = DescribeDeclType(e.type).components;
    switch (e.usage) {
      case D3DDECLUSAGE_POSITION:
        if (e.usageIndex == 0) key.positionComponents = static_cast<uint8_t>(components);
        break;
      case D3DDECLUSAGE_NORMAL:
        if (e.usageIndex == 0) key.hasNormal = true;
        break;
      case D3DDECLUSAGE_COLOR:
        if (e.usageIndex == 0) key.hasDiffuse = true;
        if (e.usageIndex == 1) key.hasSpecular = true;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        if (e.usageIndex < 8) key.texcoordComponents[e.usageIndex] = static_cast<uint8_t>(components);
        break;
      default:
        break;
    }
  }
  // Pretransformed positions carry x, y, z and the reciprocal w, whatever the declaration says.
  if (input.pretransformed) key.positionComponents = 4;

  // Pretransformed vertices skip blending, lighting and the clip plane, and the lighting block
  // below with them.
  if (!input.pretransformed) {
    const VertexBlend blend = DescribeVertexBlend(rs);
    key.blendMatrices = blend.matrices;
    key.indexedBlend = blend.indexed;
    key.lighting = rs.render(D3DRS_LIGHTING) != 0;
    key.clipPlane = (rs.render(D3DRS_CLIPPLANEENABLE) & D3DCLIPPLANE0) != 0;
  }
  key.specularEnable = rs.render(D3DRS_SPECULARENABLE) != 0;
  if (key.lighting) {
    int n = 0;
    for (uint32_t i = 0; i < FixedFunctionDevice::kLights; ++i) {
      // Enabled lights are packed to the front: with lights 0 and 5 on, light 5 takes slot 1.
      // Whatever supplies the light values has to count them in the same order.
      if (device.lightEnabled[i]) key.lights[n++] = static_cast<uint8_t>(device.lights[i].Type);
    }
    key.localViewer = rs.render(D3DRS_LOCALVIEWER) != 0;
    key.normalizeNormals = rs.render(D3DRS_NORMALIZENORMALS) != 0;
    const bool colorVertex = rs.render(D3DRS_COLORVERTEX) != 0;
    auto source = [&](D3DRENDERSTATETYPE state) {
      return MaterialSource(rs.render(state), colorVertex, key.hasDiffuse, key.hasSpecular);
    };
    key.diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
    key.specularSource = source(D3DRS_SPECULARMATERIALSOURCE);
    key.ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
    key.emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
  }

  if (rs.render(D3DRS_FOGENABLE) != 0) {
    const uint32_t table = rs.render(D3DRS_FOGTABLEMODE);
    const uint32_t vertex = rs.render(D3DRS_FOGVERTEXMODE);
    // Table fog wins over vertex fog. Pretransformed vertices with only a vertex mode set end in
    // the last branch, taking their fog from the specular alpha.
    if (FogMode(table)) {
      key.fog = FogKind::kTable;
      key.fogMode = static_cast<uint8_t>(table);
    } else if (!input.pretransformed && FogMode(vertex)) {
      key.fog = FogKind::kVertex;
      key.fogMode = static_cast<uint8_t>(vertex);
      key.rangeFog = rs.render(D3DRS_RANGEFOGENABLE) != 0;
    } else {
      key.fog = FogKind::kSpecularAlpha;
    }
  }
  key.flatShade = rs.render(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
  const uint32_t alphaCompare = rs.render(D3DRS_ALPHAFUNC);
  // D3DCMP_ALWAYS rejects nothing, so it shares the key of a disabled test.
  if (rs.render(D3DRS_ALPHATESTENABLE) != 0 && alphaCompare >= D3DCMP_NEVER &&
      alphaCompare < D3DCMP_ALWAYS) {
    key.alphaCompare = static_cast<uint8_t>(alphaCompare);
  }

  const TextureStageStates& ts = device.stages;
  const uint32_t active = ActiveStageCount(ts);
  for (uint32_t s = 0; s < active; ++s) {
    StageKey& stage = key.stages[s];
    uint32_t colorOp = ts.get(s, D3DTSS_COLOROP);
    uint32_t alphaOp = ts.get(s, D3DTSS_ALPHAOP);
    // Only the alpha operation needs this check, as ActiveStageCount has already stopped at an
    // unknown colour operation.
    if (!KnownOp(alphaOp)) alphaOp = D3DTOP_DISABLE;
    if (textureKinds[s] == 0) {
      colorOp = SelectAroundMissingTexture(colorOp, ts.get(s, D3DTSS_COLORARG1),
                                           ts.get(s, D3DTSS_COLORARG2));
      alphaOp = SelectAroundMissingTexture(alphaOp, ts.get(s, D3DTSS_ALPHAARG1),
                                           ts.get(s, D3DTSS_ALPHAARG2));
    }
    stage.colorOp = static_cast<uint8_t>(colorOp);
    // DOTPRODUCT3 writes its result to alpha as well, so the alpha operation is dropped. The alpha
    // arguments below are taken by stage.alphaOp, not alphaOp, and so become 0 too.
    stage.alphaOp = static_cast<uint8_t>(colorOp == D3DTOP_DOTPRODUCT3 ? D3DTOP_DISABLE : alphaOp);
    SetArguments(ts, s, colorOp, D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                 &stage.colorArgs);
    SetArguments(ts, s, stage.alphaOp, D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
                 &stage.alphaArgs);
    stage.resultTemp = (ts.get(s, D3DTSS_RESULTARG) & D3DTA_SELECTMASK) == D3DTA_TEMP;
    stage.texture = textureKinds[s];
    if (stage.texture != 0) {
      const uint32_t index = ts.get(s, D3DTSS_TEXCOORDINDEX);
      stage.coordSet = static_cast<uint8_t>(index & 7);
      // The low bits choose the coordinate set and the high half the generated source: 0x20001 is
      // set 1 with source 2, the camera-space position. Sources other than 1 to 3 leave
      // coordSource at its default.
      const uint32_t generation = index >> 16;
      if (!input.pretransformed && generation >= 1 && generation <= 3) {
        stage.coordSource = static_cast<uint8_t>(generation);
      }
      const uint32_t flags = ts.get(s, D3DTSS_TEXTURETRANSFORMFLAGS);
      // The low byte is the count and D3DTTFF_PROJECTED lies above it: 0x103 means three
      // coordinates, projected. Without a valid count the projected flag is ignored.
      const uint32_t count = flags & 0xFF;
      if (count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4) {
        stage.transformCount = static_cast<uint8_t>(count);
        stage.projected = (flags & D3DTTFF_PROJECTED) != 0;
      }
    }
  }
  return key;
}

}  // namespace platform::gfx
