/*
 * Writes the GLSL text of a vertex and a fragment shader for one key, emitting just the code its
 * states call for. The vertex side either transforms, lights and fogs, or passes on vertices
 * already in screen space; it hands colours, texture coordinates and fog values over as varyings.
 * The fragment side runs the texture stages in order over the registers `current` and `temp`, then
 * adds specular, mixes fog, tests alpha and writes the colour. Both sides derive their varyings
 * from the same key, and the helpers splice in fixed variable names, so the order in which they
 * are called matters.
 */
#include "platform/gfx/fixed_function/shader_generator.h"

#include <string_view>

#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace platform::gfx {
namespace {

// The parts are views, often of temporaries such as Number(s). They live until the calling
// statement ends, so they are copied here and must not be kept.
void Append(std::string* out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) out->append(part);
}

std::string Number(int value) { return std::to_string(value); }

// Indexed blending counts even with a single matrix, since the index still has to pick it from the
// array.
bool Blended(const FixedFunctionKey& key) { return key.blendMatrices >= 2 || key.indexedBlend; }

// A colour operation of 0 marks a stage that takes no part.
bool StageActive(const StageKey& stage) { return stage.colorOp != 0; }

// Varyings both stages declare alike (interpolation qualifiers must match).
void AddVaryings(const FixedFunctionKey& key, const char* direction, std::string* out) {
  // Flat shading affects the two colours; coordinates and fog still interpolate.
  const char* colorQualifier = key.flatShade ? "flat " : "";
  Append(out, {colorQualifier, direction, " vec4 v_diffuse;\n"});
  Append(out, {colorQualifier, direction, " vec4 v_specular;\n"});
  for (int s = 0; s < 8; ++s) {
    if (StageActive(key.stages[s]) && key.stages[s].texture != 0) {
      Append(out, {direction, " vec4 v_tex", Number(s), ";\n"});
    }
  }
  if (key.fog == FogKind::kVertex || key.fog == FogKind::kSpecularAlpha) {
    Append(out, {direction, " float v_fog;\n"});
  } else if (key.fog == FogKind::kTable) {
    // Depth after the division by w is linear across the screen, so it interpolates without
    // perspective. The w beside it is linear in space and needs the perspective correction.
    Append(out, {"noperspective ", direction, " float v_fogZ;\n"});
    Append(out, {direction, " float v_fogW;\n"});
  }
}

// A coordinate set as Direct3D feeds it to the texture transform: the component after the
// last one given is 1, so that the matrix row after them translates.
std::string PaddedCoordinates(const FixedFunctionKey& key, int set) {
  // Two components become (u, v, 1, 0), so the transformed x is u * _11 + v * _21 + _31 and the
  // third matrix row acts as the offset.
  const std::string name = "a_texcoord" + Number(set);
  switch (key.texcoordComponents[set]) {
    case 1: return "vec4(" + name + ".x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(" + name + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + name + ".xyz, 1.0)";
    default: return name;
  }
}

// The fog factor of distance `d` in the given mode, unclamped.
std::string FogFactor(uint8_t mode, const std::string& d) {
  // The results may leave 0 to 1, so callers wrap them in clamp. In linear mode with end 50 and
  // scale 0.025, distance 10 gives 1, distance 30 gives 0.5 and distance 60 gives -0.25.
  switch (mode) {
    case D3DFOG_EXP: return "exp(-u_fogParams.z * " + d + ")";
    case D3DFOG_EXP2:
      return "exp(-(u_fogParams.z * " + d + ") * (u_fogParams.z * " + d + "))";
    default: return "(u_fogParams.y - " + d + ") * u_fogParams.w";
  }
}

void AddCommonVertexInputs(const FixedFunctionKey& key, std::string* out) {
  // The locations are a contract with the code that sets up vertex attributes; changing one here
  // without the other feeds the wrong data to the shader.
  Append(out, {"layout(location = 0) in vec4 a_position;\n",
               "layout(location = 1) in vec4 a_blendWeight;\n",
               "layout(location = 2) in vec4 a_blendIndices;\n",
               "layout(location = 3) in vec3 a_normal;\n",
               "layout(location = 4) in vec4 a_diffuse;\n",
               "layout(location = 5) in vec4 a_specular;\n"});
  for (int set = 0; set < 8; ++set) {
    if (key.texcoordComponents[set] != 0) {
      Append(out, {"layout(location = ", Number(static_cast<int>(kTexCoord0Attribute) + set),
                   ") in vec4 a_texcoord", Number(set), ";\n"});
    }
  }
}

// The texture coordinates of every sampled stage; `normal` and `eye` name view-space vectors
// (empty for pre-transformed vertices).
void AddTextureCoordinates(const FixedFunctionKey& key, bool transformed, std::string* out) {
  for (int s = 0; s < 8; ++s) {
    const StageKey& stage = key.stages[s];
    // Skips the same stages as AddVaryings; writing a v_tex that was not declared would stop the
    // shader from compiling.
    if (!StageActive(stage) || stage.texture == 0) continue;
    std::string coords;
    // Generated coordinates read viewNormal and viewPos, so the caller must have emitted both by
    // now. Pre-transformed vertices have neither and fall back to their own coordinate sets.
    switch (transformed ? stage.coordSource : 0) {
      case 1: coords = "vec4(viewNormal, 1.0)"; break;
      case 2: coords = "vec4(viewPos.xyz, 1.0)"; break;
      case 3: coords = "vec4(reflect(normalize(viewPos.xyz), viewNormal), 1.0)"; break;
      default:
        // A set the vertex lacks reads as the origin instead of naming an attribute that was not
        // declared.
        coords = key.texcoordComponents[stage.coordSet] != 0
                     ? PaddedCoordinates(key, stage.coordSet)
                     : std::string("vec4(0.0, 0.0, 0.0, 1.0)");
        break;
    }
    // The upload leaves Direct3D's matrix effectively transposed, so matrix times vector here
    // equals its vector times matrix.
    if (transformed && stage.transformCount != 0) {
      coords = "u_textureMatrix[" + Number(s) + "] * " + coords;
    }
    Append(out, {"  v_tex", Number(s), " = ", coords, ";\n"});
  }
}

// Anything but the two vertex colours falls back to the material uniform named by the caller.
std::string MaterialSource(uint8_t source, const char* material) {
  if (source == D3DMCS_COLOR1) return "a_diffuse";
  if (source == D3DMCS_COLOR2) return "a_specular";
  return material;
}

// Each light gets its own GLSL block so that names such as L and att can repeat. The block adds to
// sums declared by the caller and reads viewPos, viewNormal and toEye.
void AddLight(const FixedFunctionKey& key, int i, std::string* out) {
  const std::string n = Number(i);
  const uint8_t type = key.lights[i];
  Append(out, {"  {\n    vec3 L;\n    float att = 1.0;\n"});
  if (type == D3DLIGHT_DIRECTIONAL) {
    Append(out, {"    L = -u_lightDirection[", n, "].xyz;\n"});
  } else {
    // Distance and range are both in view space. With attenuation (1, 0, 0.01) and d = 10 the
    // denominator is 2 and the light arrives at half strength; beyond the range, or with a
    // denominator of zero or less, it contributes nothing.
    Append(out, {"    vec3 toLight = u_lightPosition[", n, "].xyz - viewPos.xyz;\n",
                 "    float d = length(toLight);\n",
                 "    L = d > 0.0 ? toLight / d : vec3(0.0);\n",
                 "    vec3 k = u_lightAttenuation[", n, "].xyz;\n",
                 "    float den = k.x + k.y * d + k.z * d * d;\n",
                 "    att = (d > u_lightPosition[", n, "].w || den <= 0.0) ? 0.0 : 1.0 / den;\n"});
    if (type == D3DLIGHT_SPOT) {
      // cone.x is the cosine of the inner half angle and cone.y that of the outer. With 0.866 and
      // 0.5, a rho of 0.683 lies halfway, and a falloff of 2 gives 0.25. The division is reached
      // just when cone.y < rho <= cone.x, so its divisor is positive.
      Append(out, {"    float rho = dot(-L, u_lightDirection[", n, "].xyz);\n",
                   "    vec2 cone = u_lightSpot[", n, "].xy;\n",
                   "    float spot = rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 : ",
                   "pow((rho - cone.y) / (cone.x - cone.y), u_lightAttenuation[", n, "].w));\n",
                   "    att *= spot;\n"});
    }
  }
  // Ambient is added before the facing test, so surfaces turned away from the light still receive
  // it, while diffuse and specular need a positive ndl.
  Append(out, {"    ambientSum += u_lightAmbient[", n, "].rgb * att;\n",
               "    float ndl = dot(viewNormal, L);\n",
               "    if (ndl > 0.0) {\n",
               "      diffuseSum += u_lightDiffuse[", n, "].rgb * (ndl * att);\n"});
  if (key.specularEnable) {
    // The test on ndh keeps pow away from a negative base, for which GLSL leaves the result
    // undefined.
    Append(out, {"      vec3 H = normalize(L + toEye);\n",
                 "      float ndh = dot(viewNormal, H);\n",
                 "      if (ndh > 0.0) specularSum += u_lightSpecular[", n,
                 "].rgb * (pow(ndh, u_materialPower) * att);\n"});
  }
  Append(out, {"    }\n  }\n"});
}

std::string TransformedVertexShader(const FixedFunctionKey& key) {
  std::string out = "#version 330 core\n";
  AddCommonVertexInputs(key, &out);
  const bool blended = Blended(key);
  // Without indices the array is as long as the blend count, which is also the number of matrices
  // SetFixedFunctionUniforms uploads.
  const int worldCount = key.indexedBlend ? 256 : (blended ? key.blendMatrices : 1);
  // Blending reads affine world matrices as 4x3 (their last column is 0, 0, 0, 1), so that
  // the 256 of indexed blending fit the uniform space of ordinary hardware.
  Append(&out, {blended ? "uniform mat4x3 u_world[" : "uniform mat4 u_world[", Number(worldCount),
                "];\n",
                "uniform mat4 u_view;\nuniform mat4 u_projection;\nuniform mat3 u_normalMatrix;\n",
                "uniform vec2 u_pixelOffset;\n", "uniform mat4 u_textureMatrix[8];\n",
                "uniform vec4 u_clipPlane;\n", "uniform vec4 u_fogParams;\n",
                "uniform vec4 u_lightDiffuse[8];\nuniform vec4 u_lightSpecular[8];\n",
                "uniform vec4 u_lightAmbient[8];\nuniform vec4 u_lightPosition[8];\n",
                "uniform vec4 u_lightDirection[8];\nuniform vec4 u_lightAttenuation[8];\n",
                "uniform vec4 u_lightSpot[8];\n",
                "uniform vec4 u_materialDiffuse;\nuniform vec4 u_materialAmbient;\n",
                "uniform vec4 u_materialSpecular;\nuniform vec4 u_materialEmissive;\n",
                "uniform float u_materialPower;\nuniform vec4 u_globalAmbient;\n"});
  AddVaryings(key, "out", &out);
  out += "void main() {\n";
  // A three-component position gets w = 1 so that the translation in the matrices applies.
  out += key.positionComponents == 4 ? "  vec4 position = a_position;\n"
                                     : "  vec4 position = vec4(a_position.xyz, 1.0);\n";
  // A missing normal becomes zero, which gives no diffuse or specular light because ndl is never
  // above 0.
  out += key.hasNormal ? "  vec3 normal = a_normal;\n" : "  vec3 normal = vec3(0.0);\n";
  if (!blended) {
    out += "  vec4 worldPos = u_world[0] * position;\n";
    out += "  vec3 viewNormal = u_normalMatrix * normal;\n";
  } else {
    out += "  vec4 worldPos = vec4(0.0);\n  vec3 viewNormal = vec3(0.0);\n  float rest = 1.0;\n";
    // Indexed blending may come with a count of 0; one pass still has to run, or the position
    // would stay zero.
    const int matrices = key.blendMatrices < 1 ? 1 : key.blendMatrices;
    for (int i = 0; i < matrices; ++i) {
      const std::string n = Number(i);
      // Picks a letter by pointer offset, so the matrix count must not exceed 4.
      const char* component = "xyzw" + i;
      std::string weight = "w" + n;
      // Vertices store one weight fewer than there are matrices, and the last matrix takes what
      // remains of 1. Three matrices with weights 0.5 and 0.3 leave 0.2 for the third; a single
      // matrix gets 1.
      if (i + 1 < matrices) {
        Append(&out, {"  float ", weight, " = a_blendWeight.", std::string(1, *component),
                      ";\n  rest -= ", weight, ";\n"});
      } else {
        Append(&out, {"  float ", weight, " = rest;\n"});
      }
      // Indices arrive as floats, so adding 0.5 before the cut to int rounds 2.9999 to 3. The
      // clamp keeps the result inside the 256 entries of the array.
      const std::string index =
          key.indexedBlend
              ? "clamp(int(a_blendIndices." + std::string(1, *component) + " + 0.5), 0, 255)"
              : n;
      // The fourth row dropped for the upload is restored as 0, 0, 0, 1. Each matrix contributes a
      // view-space normal through its own inverse transpose, so u_normalMatrix plays no part here.
      Append(&out, {"  {\n    mat4x3 a = u_world[", index, "];\n",
                    "    mat4 m = mat4(vec4(a[0], 0.0), vec4(a[1], 0.0), vec4(a[2], 0.0), "
                    "vec4(a[3], 1.0));\n",
                    "    worldPos += ", weight, " * (m * position);\n",
                    "    viewNormal += ", weight,
                    " * (transpose(inverse(mat3(u_view * m))) * normal);\n  }\n"});
    }
  }
  out += "  vec4 viewPos = u_view * worldPos;\n";
  // The guard leaves a zero normal at zero, since normalising it would be undefined.
  if (key.normalizeNormals) {
    out += "  if (dot(viewNormal, viewNormal) > 0.0) viewNormal = normalize(viewNormal);\n";
  }
  // `clip` keeps Direct3D's conventions because table fog reads z / w from it further down. The
  // half-pixel offset is multiplied by w, so the division by w leaves the same shift at every
  // depth.
  out += "  vec4 clip = u_projection * viewPos;\n";
  // Direct3D's clip depth runs over [0, w], its y grows upwards and its pixel centres sit half
  // a pixel from OpenGL's: the framebuffer keeps Direct3D's rows, so y turns over here.
  out += "  gl_Position = vec4(clip.x + clip.w * u_pixelOffset.x, -clip.y + clip.w * "
         "u_pixelOffset.y, 2.0 * clip.z - clip.w, clip.w);\n";
  // The plane is applied in world space, as uploaded, and the part of a primitive with a negative
  // distance is cut when the clip distance is enabled.
  if (key.clipPlane) out += "  gl_ClipDistance[0] = dot(worldPos, u_clipPlane);\n";

  if (key.lighting) {
    Append(&out, {"  vec4 matDiffuse = ", MaterialSource(key.diffuseSource, "u_materialDiffuse"),
                  ";\n  vec4 matAmbient = ",
                  MaterialSource(key.ambientSource, "u_materialAmbient"),
                  ";\n  vec4 matSpecular = ",
                  MaterialSource(key.specularSource, "u_materialSpecular"),
                  ";\n  vec4 matEmissive = ",
                  MaterialSource(key.emissiveSource, "u_materialEmissive"), ";\n"});
    out += "  vec3 ambientSum = vec3(0.0);\n  vec3 diffuseSum = vec3(0.0);\n"
           "  vec3 specularSum = vec3(0.0);\n";
    // Without a local viewer the eye is infinitely far back along the view axis, so the
    // direction towards it is -z for every vertex (the camera looks along +z).
    out += key.localViewer ? "  vec3 toEye = normalize(-viewPos.xyz);\n"
                           : "  vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
    // Stops at the first zero type, so the key must list its lights without gaps and in the order
    // in which the uniforms pack them.
    for (int i = 0; i < 8 && key.lights[i] != 0; ++i) AddLight(key, i, &out);
    // Light colours are not clamped; the sums are, at the end, as Direct3D clamps them.
    out += "  v_diffuse = clamp(vec4(matEmissive.rgb + matAmbient.rgb * (u_globalAmbient.rgb + "
           "ambientSum) + matDiffuse.rgb * diffuseSum, matDiffuse.a), 0.0, 1.0);\n";
    // Without specular lighting the colour is zero but alpha still carries the material's value,
    // because specular-alpha fog reads it.
    out += key.specularEnable
               ? "  v_specular = clamp(vec4(matSpecular.rgb * specularSum, matSpecular.a), 0.0, "
                 "1.0);\n"
               : "  v_specular = vec4(0.0, 0.0, 0.0, clamp(matSpecular.a, 0.0, 1.0));\n";
  } else {
    out += "  v_diffuse = a_diffuse;\n  v_specular = a_specular;\n";
  }
  // Must follow the normalisation above, since reflected coordinates use viewNormal.
  AddTextureCoordinates(key, true, &out);
  if (key.fog == FogKind::kVertex) {
    // Range fog measures the true distance from the eye, so the fog at an object does not change
    // as the camera turns; plain depth does.
    const std::string d = key.rangeFog ? "length(viewPos.xyz)" : "viewPos.z";
    Append(&out, {"  v_fog = clamp(", FogFactor(key.fogMode, d), ", 0.0, 1.0);\n"});
  } else if (key.fog == FogKind::kSpecularAlpha) {
    out += "  v_fog = v_specular.a;\n";
  } else if (key.fog == FogKind::kTable) {
    // Points with w = 0 get depth 0 instead of a division by zero.
    out += "  v_fogZ = clip.w != 0.0 ? clip.z / clip.w : 0.0;\n  v_fogW = clip.w;\n";
  }
  out += "}\n";
  return out;
}

// Pre-transformed vertices carry pixel positions whose centres lie on integers, as Direct3D 9
// addresses pixels; the uniform shifts them by half a pixel into OpenGL's convention. Depth is
// taken as it is, and 1/rhw becomes w so that colours and coordinates interpolate with
// perspective.
std::string PretransformedVertexShader(const FixedFunctionKey& key) {
  std::string out = "#version 330 core\n";
  AddCommonVertexInputs(key, &out);
  out += "uniform vec4 u_screenToClip;\n";
  AddVaryings(key, "out", &out);
  // Multiplying by w cancels OpenGL's own division: a fourth component of 0.5 gives w = 2, and ndc
  // * 2 / 2 lands on the same pixel. Depth 0 to 1 becomes -1 to 1. The y axis is not negated,
  // because the framebuffer already keeps Direct3D's row order.
  out += "void main() {\n"
         "  float w = 1.0 / a_position.w;\n"
         "  vec2 ndc = a_position.xy * u_screenToClip.xy + u_screenToClip.zw;\n"
         "  gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);\n"
         "  v_diffuse = a_diffuse;\n  v_specular = a_specular;\n";
  AddTextureCoordinates(key, false, &out);
  if (key.fog == FogKind::kSpecularAlpha) {
    out += "  v_fog = a_specular.a;\n";
  } else if (key.fog == FogKind::kTable) {
    // The vertex's z is already the divided depth that the other vertex shader computes as clip.z
    // / clip.w.
    out += "  v_fogZ = a_position.z;\n  v_fogW = w;\n";
  }
  out += "}\n";
  return out;
}

// An argument of stage `s` as a vec4.
std::string Argument(uint8_t arg, int s) {
  std::string value;
  // Unrecognised selectors read `current`, which is the diffuse colour until a stage writes it.
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    case D3DTA_TEXTURE: value = "tex" + Number(s); break;
    case D3DTA_TFACTOR: value = "u_textureFactor"; break;
    case D3DTA_SPECULAR: value = "specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    case D3DTA_CONSTANT: value = "u_stageConstant[" + Number(s) + "]"; break;
    default: value = "current"; break;
  }
  // Alpha is replicated before the complement is taken, so a stage 0 texture argument with both
  // flags becomes (vec4(1.0) - vec4(tex0.a)).
  if (arg & D3DTA_ALPHAREPLICATE) value = "vec4(" + value + ".a)";
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  return value;
}

// One operation on arguments already narrowed to `.rgb` or `.a`; `one` is the matching 1.
std::string Operation(uint8_t op, const std::string& a0, const std::string& a1,
                      const std::string& a2, const std::string& alphaOf, int s,
                      const std::string& swizzle) {
  // Operands are spliced in without parentheses. That holds because AddStage passes plain names
  // such as c0_1.rgb; a compound expression would break the precedence.
  auto blend = [&](const std::string& alpha) {
    return a1 + " * " + alpha + " + " + a2 + " * (1.0 - " + alpha + ")";
  };
  switch (op) {
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return a1 + " * " + a2 + " * 2.0";
    case D3DTOP_MODULATE4X: return a1 + " * " + a2 + " * 4.0";
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " * (1.0 - " + a1 + ")";
    case D3DTOP_BLENDDIFFUSEALPHA: return blend("diffuse.a");
    case D3DTOP_BLENDTEXTUREALPHA: return blend("tex" + Number(s) + ".a");
    case D3DTOP_BLENDFACTORALPHA: return blend("u_textureFactor.a");
    case D3DTOP_BLENDCURRENTALPHA: return blend("current.a");
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - tex" + Number(s) + ".a)";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
    default:
      break;
  }
  // These operations mix one argument's alpha into its colour, so they apply to the colour channel
  // alone. `alphaOf` is the name prefix: with "c0_" the text becomes c0_1.a.
  if (swizzle == ".rgb") {
    switch (op) {
      case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + alphaOf + "1.a * " + a2;
      case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + " + alphaOf + "1.a";
      case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return a1 + " + (1.0 - " + alphaOf + "1.a) * " + a2;
      case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "(1.0 - " + a1 + ") * " + a2 + " + " + alphaOf + "1.a";
      default:
        break;
    }
  }
  return a1;  // SELECTARG1 and the operations without a meaning of their own here
}

// Which arguments an operation reads: bit 0 arg0, bit 1 arg1, bit 2 arg2.
unsigned ArgumentsRead(uint8_t op) {
  // Must cover what Operation reads, or the shader names a variable that was not declared. The
  // default of 6 stands for arguments 1 and 2.
  switch (op) {
    case D3DTOP_SELECTARG1: return 2;
    case D3DTOP_SELECTARG2: return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return 7;
    default: return 6;
  }
}

void AddStage(const FixedFunctionKey& key, int s, std::string* out) {
  const StageKey& stage = key.stages[s];
  const std::string n = Number(s);
  // An unbound texture reads as opaque white, so modulating with it changes nothing.
  if (stage.texture == 0) {
    Append(out, {"  vec4 tex", n, " = vec4(1.0);\n"});
  } else if (stage.texture == 2) {
    Append(out, {"  vec4 tex", n, " = texture(u_sampler", n, ", v_tex", n, ".xyz);\n"});
  } else if (stage.projected && stage.transformCount >= 2) {
    // Divides by the last transformed component: a count of 3 picks z and a count of 4 picks w.
    // The count must stay within 4 for the offset to hit a letter.
    const char* divisor = "xyzw" + (stage.transformCount - 1);
    Append(out, {"  vec4 tex", n, " = texture(u_sampler", n, ", v_tex", n, ".xy / v_tex", n,
                 ".", std::string(1, *divisor), ");\n"});
  } else {
    Append(out, {"  vec4 tex", n, " = texture(u_sampler", n, ", v_tex", n, ".xy);\n"});
  }
  // Arguments are named once so that an operation reading one twice samples it once.
  for (int i = 0; i < 3; ++i) {
    if (ArgumentsRead(stage.colorOp) & (1u << i)) {
      Append(out, {"  vec4 c", n, "_", Number(i), " = ", Argument(stage.colorArgs[i], s), ";\n"});
    }
    if (ArgumentsRead(stage.alphaOp) & (1u << i)) {
      Append(out, {"  vec4 a", n, "_", Number(i), " = ", Argument(stage.alphaArgs[i], s), ";\n"});
    }
  }
  const std::string c = "c" + n + "_";
  const std::string a = "a" + n + "_";
  std::string color;
  // Subtracting 0.5 and scaling by 4 treats both arguments as vectors packed from -1..1 into 0..1.
  // For (1, 0.5, 0.5) with itself the result is 4 * 0.25 = 1.
  if (stage.colorOp == D3DTOP_DOTPRODUCT3) {
    color = "vec3(4.0 * dot(" + c + "1.rgb - 0.5, " + c + "2.rgb - 0.5))";
  } else {
    color = Operation(stage.colorOp, c + "0.rgb", c + "1.rgb", c + "2.rgb", c, s, ".rgb");
  }
  std::string alpha;
  if (stage.colorOp == D3DTOP_DOTPRODUCT3) {
    alpha = "4.0 * dot(" + c + "1.rgb - 0.5, " + c + "2.rgb - 0.5)";  // replicated into alpha
  } else if (stage.alphaOp == D3DTOP_DISABLE || stage.alphaOp == 0) {
    alpha = "current.a";
  } else {
    alpha = Operation(stage.alphaOp, a + "0.a", a + "1.a", a + "2.a", a, s, ".a");
  }
  // Colour and alpha are written in one assignment, so the alpha expression still sees the
  // previous `current`. The clamp works per stage: 0.5 * 0.8 * 4 = 1.6 enters the next stage as 1.
  Append(out, {"  ", stage.resultTemp ? "temp" : "current", " = clamp(vec4(", color, ", ", alpha,
               "), 0.0, 1.0);\n"});
}

// The condition under which a pixel passes; null for a comparison that always passes.
const char* AlphaPass(uint8_t compare) {
  switch (compare) {
    // Becomes `if (!(false)) discard`, which drops every pixel.
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "alpha < u_alphaRef";
    case D3DCMP_EQUAL: return "alpha == u_alphaRef";
    case D3DCMP_LESSEQUAL: return "alpha <= u_alphaRef";
    case D3DCMP_GREATER: return "alpha > u_alphaRef";
    case D3DCMP_NOTEQUAL: return "alpha != u_alphaRef";
    case D3DCMP_GREATEREQUAL: return "alpha >= u_alphaRef";
    default: return nullptr;
  }
}

std::string FragmentShader(const FixedFunctionKey& key) {
  std::string out = "#version 330 core\n";
  AddVaryings(key, "in", &out);
  for (int s = 0; s < 8; ++s) {
    // Samplers are declared under the same condition as the v_tex varyings. Two-dimensional and
    // cube textures need different sampler types, so the kind of texture is part of the key.
    const StageKey& stage = key.stages[s];
    if (!StageActive(stage) || stage.texture == 0) continue;
    Append(&out, {"uniform ", stage.texture == 2 ? "samplerCube" : "sampler2D", " u_sampler",
                  Number(s), ";\n"});
  }
  out += "uniform vec4 u_textureFactor;\nuniform vec4 u_stageConstant[8];\n"
         "uniform float u_alphaRef;\nuniform vec4 u_fogColor;\nuniform vec4 u_fogParams;\n"
         "uniform float u_fogUseW;\nout vec4 o_color;\nvoid main() {\n"
         "  vec4 diffuse = v_diffuse;\n  vec4 specular = v_specular;\n"
         "  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n";
  // Ends at the first inactive stage even if later ones are set. With no active stage the diffuse
  // colour goes through as it is.
  for (int s = 0; s < 8 && StageActive(key.stages[s]); ++s) AddStage(key, s, &out);
  // Specular is added after the texture stages, so textures do not tint it, and before fog, so fog
  // covers it.
  if (key.specularEnable) {
    out += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  }
  if (key.fog == FogKind::kVertex || key.fog == FogKind::kSpecularAlpha) {
    out += "  float fog = clamp(v_fog, 0.0, 1.0);\n";
  } else if (key.fog == FogKind::kTable) {
    // Chosen by a uniform rather than the key, so a change of projection does not need another
    // program.
    Append(&out, {"  float depth = u_fogUseW > 0.5 ? v_fogW : v_fogZ;\n",
                  "  float fog = clamp(", FogFactor(key.fogMode, "depth"), ", 0.0, 1.0);\n"});
  }
  if (key.fog != FogKind::kOff) {
    // A factor of 1 keeps the pixel and 0 gives pure fog colour. Alpha is left alone, so fog does
    // not affect the test below.
    out += "  current.rgb = mix(u_fogColor.rgb, current.rgb, fog);\n";
  }
  // Rounding to whole numbers makes the equality tests exact: an alpha of 0.5 becomes floor(128.0)
  // = 128 and equals a reference of 128.
  if (const char* pass = AlphaPass(key.alphaCompare)) {
    // The alpha test compares the colour's alpha as the 0-255 value the blender would see.
    Append(&out, {"  float alpha = floor(current.a * 255.0 + 0.5);\n", "  if (!(", pass,
                  ")) discard;\n"});
  }
  out += "  o_color = current;\n}\n";
  return out;
}

}  // namespace

bool GenerateFixedFunctionShader(const FixedFunctionKey& key, ShaderSource* source) {
  // Both texts must come from the same key, or their varyings would not match and the program
  // would fail to link.
  source->vertex =
      key.pretransformed ? PretransformedVertexShader(key) : TransformedVertexShader(key);
  source->fragment = FragmentShader(key);
  return true;
}

}  // namespace platform::gfx
