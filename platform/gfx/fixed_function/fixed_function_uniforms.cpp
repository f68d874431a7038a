/*
 * Sends the values one draw needs to the generated program: viewport scaling, transforms, fog,
 * lights, material, colours and the alpha reference. Each value has a location found when the
 * program was linked, and a location of -1 skips the upload and usually the work of computing it.
 * Matrices leave as Direct3D lays them out, row vectors in row-major memory, which OpenGL reads as
 * the transposes that `matrix * vector` needs. The key decides how world matrices are packed, so
 * it has to be the key the program was generated from.
 */
#include "platform/gfx/fixed_function/fixed_function_uniforms.h"

#include <array>
#include <bit>
#include <cmath>

namespace platform::gfx {
namespace {

using Vec4 = std::array<float, 4>;

// With row vectors the left matrix acts first, so Multiply(world, view) carries a point from model
// to view space.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

// The normal matrix of `m` (its upper 3x3 inverted) in column-major order, so that the
// program's `matrix * normal` is Direct3D's `normal * inverse-transpose`. A singular matrix
// gives zero normals.
std::array<float, 9> NormalMatrix(const D3DMATRIX& m) {
  // Inverts by cofactors: the three along the first row give the determinant and, divided by it,
  // the first column of the inverse.
  const float a = m._11, b = m._12, c = m._13;
  const float d = m._21, e = m._22, f = m._23;
  const float g = m._31, h = m._32, i = m._33;
  const float c11 = e * i - f * h, c12 = f * g - d * i, c13 = d * h - e * g;
  const float det = a * c11 + b * c12 + c * c13;
  std::array<float, 9> out{};
  if (det == 0.0f || !std::isfinite(det)) return out;
  const float s = 1.0f / det;
  // inverse[row][col]
  const float inv[3][3] = {{c11 * s, (c * h - b * i) * s, (b * f - c * e) * s},
                           {c12 * s, (a * i - c * g) * s, (c * d - a * f) * s},
                           {c13 * s, (b * g - a * h) * s, (a * e - b * d) * s}};
  // A uniform scale by 2 stores 0.5 on the diagonal, so normals come out at half length until the
  // shader normalises them, which it does when key.normalizeNormals is set.
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv[row][col];
  }
  return out;
}

// D3DCOLOR packs alpha, red, green, blue from the top byte down, and the result is ordered red,
// green, blue, alpha: 0x80FF0000 gives (1, 0, 0, 0.502).
Vec4 Color(D3DCOLOR color) {
  auto channel = [&](int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; };
  return {channel(16), channel(8), channel(0), channel(24)};
}

Vec4 Value(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// Direct3D passes float render states as the bits of the float in a DWORD, so a numeric conversion
// would turn 0x3F800000 into about a billion instead of 1.0.
float StateFloat(const DeviceStates& states, D3DRENDERSTATETYPE state) {
  return std::bit_cast<float>(states.render(state));
}

}  // namespace

// A last column of 0, 0, 0, 1 leaves w at 1 for ordinary points, which makes w useless as a
// distance.
bool FogUsesW(const D3DMATRIX& p) {
  return !(p._14 == 0.0f && p._24 == 0.0f && p._34 == 0.0f && p._44 == 1.0f);
}

void SetFixedFunctionUniforms(const GlApi& gl, const FixedFunctionProgram& program,
                              const FixedFunctionKey& key, const FixedFunctionDevice& device,
                              const D3DVIEWPORT9& viewport) {
  const FixedFunctionUniforms& u = program.uniforms;
  const DeviceStates& rs = device.states;
  const float width = static_cast<float>(viewport.Width);
  const float height = static_cast<float>(viewport.Height);
  // Maps integer pixel positions to the centres of OpenGL's pixels: with Width 640 and X 0, x = 0
  // gives 1/640 - 1 and x = 639 gives 1 - 1/640.
  if (u.screenToClip >= 0) {
    gl.Uniform4f(u.screenToClip, 2.0f / width, 2.0f / height,
                 (1.0f - 2.0f * static_cast<float>(viewport.X)) / width - 1.0f,
                 (1.0f - 2.0f * static_cast<float>(viewport.Y)) / height - 1.0f);
  }
  // Clip space is 2 units wide, so half a pixel is 1 / width.
  if (u.pixelOffset >= 0) gl.Uniform2f(u.pixelOffset, 1.0f / width, 1.0f / height);

  if (u.world >= 0) {
    // This condition must stay equal to the generator's Blended(), which declares u_world as
    // mat4x3; a 4x3 upload to a mat4 uniform is a GL error.
    if (key.indexedBlend || key.blendMatrices >= 2) {
      // Column c of the 4x3 program matrix is row c of Direct3D's matrix without its last
      // element.
      const size_t count = key.indexedBlend ? device.world.size() : key.blendMatrices;
      std::array<float, 256 * 12> packed;
      for (size_t i = 0; i < count; ++i) {
        for (int row = 0; row < 4; ++row) {
          for (int column = 0; column < 3; ++column) {
            packed[i * 12 + row * 3 + column] = device.world[i].m[row][column];
          }
        }
      }
      gl.UniformMatrix4x3fv(u.world, static_cast<GLsizei>(count), GL_FALSE, packed.data());
    } else {
      gl.UniformMatrix4fv(u.world, 1, GL_FALSE, &device.world[0].m[0][0]);
    }
  }
  if (u.view >= 0) gl.UniformMatrix4fv(u.view, 1, GL_FALSE, &device.view.m[0][0]);
  if (u.projection >= 0) {
    gl.UniformMatrix4fv(u.projection, 1, GL_FALSE, &device.projection.m[0][0]);
  }
  if (u.normalMatrix >= 0) {
    // Built from the first world matrix alone; blended programs derive a normal matrix for each
    // world matrix in the shader.
    const std::array<float, 9> normal = NormalMatrix(Multiply(device.world[0], device.view));
    gl.UniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal.data());
  }
  if (u.textureMatrix >= 0) {
    // Uploads eight matrices from the address of the first, so the transforms must lie next to
    // each other in memory.
    gl.UniformMatrix4fv(u.textureMatrix, 8, GL_FALSE, &device.textureTransforms[0].m[0][0]);
  }
  if (u.clipPlane >= 0) gl.Uniform4fv(u.clipPlane, 1, device.clipPlane.data());

  const float start = StateFloat(rs, D3DRS_FOGSTART);
  const float end = StateFloat(rs, D3DRS_FOGEND);
  // Equal start and end fog everything past the end and nothing before it.
  const float scale = end != start ? 1.0f / (end - start) : 1e30f;
  // The generated code reads x as start, y as end, z as density and w as scale. With start 10 and
  // end 50 the scale is 0.025, and a distance of 30 gives (50 - 30) * 0.025 = 0.5.
  if (u.fogParams >= 0) {
    gl.Uniform4f(u.fogParams, start, end, StateFloat(rs, D3DRS_FOGDENSITY), scale);
  }
  if (u.fogUseW >= 0) gl.Uniform1f(u.fogUseW, FogUsesW(device.projection) ? 1.0f : 0.0f);
  if (u.fogColor >= 0) gl.Uniform4fv(u.fogColor, 1, Color(rs.render(D3DRS_FOGCOLOR)).data());

  // An unlit program uses none of the light uniforms, so both locations are -1 and the loop is
  // skipped.
  if (u.lightDiffuse >= 0 || u.lightAmbient >= 0) {
    std::array<Vec4, 8> diffuse{}, specular{}, ambient{}, position{}, direction{}, attenuation{},
        spot{};
    int n = 0;
    const D3DMATRIX& v = device.view;
    for (uint32_t i = 0; i < FixedFunctionDevice::kLights; ++i) {
      // Enabled lights are packed from slot 0 without gaps, because the shader addresses them by
      // their rank: lights 2 and 5 land in slots 0 and 1.
      if (!device.lightEnabled[i]) continue;
      const D3DLIGHT9& light = device.lights[i];
      diffuse[n] = Value(light.Diffuse);
      specular[n] = Value(light.Specular);
      ambient[n] = Value(light.Ambient);
      const D3DVECTOR& p = light.Position;
      // Positions go to view space, where the shader lights, and the range travels in w.
      position[n] = {p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41,
                     p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42,
                     p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43, light.Range};
      const D3DVECTOR& d = light.Direction;
      float dx = d.x * v._11 + d.y * v._21 + d.z * v._31;
      float dy = d.x * v._12 + d.y * v._22 + d.z * v._32;
      float dz = d.x * v._13 + d.y * v._23 + d.z * v._33;
      const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A zero direction stays zero instead of becoming NaN.
      if (length > 0.0f) {
        dx /= length;
        dy /= length;
        dz /= length;
      }
      direction[n] = {dx, dy, dz, 0.0f};
      attenuation[n] = {light.Attenuation0, light.Attenuation1, light.Attenuation2,
                        light.Falloff};
      // Theta and Phi are full cone angles, while the shader compares cosines measured from the
      // axis, hence the halves.
      spot[n] = {std::cos(light.Theta * 0.5f), std::cos(light.Phi * 0.5f), 0.0f, 0.0f};
      ++n;
    }
    // OpenGL ignores uploads to location -1, so lights need no check for each array.
    gl.Uniform4fv(u.lightDiffuse, 8, diffuse[0].data());
    gl.Uniform4fv(u.lightSpecular, 8, specular[0].data());
    gl.Uniform4fv(u.lightAmbient, 8, ambient[0].data());
    gl.Uniform4fv(u.lightPosition, 8, position[0].data());
    gl.Uniform4fv(u.lightDirection, 8, direction[0].data());
    gl.Uniform4fv(u.lightAttenuation, 8, attenuation[0].data());
    gl.Uniform4fv(u.lightSpot, 8, spot[0].data());
  }
  const D3DMATERIAL9& material = device.material;
  if (u.materialDiffuse >= 0) gl.Uniform4fv(u.materialDiffuse, 1, Value(material.Diffuse).data());
  if (u.materialAmbient >= 0) gl.Uniform4fv(u.materialAmbient, 1, Value(material.Ambient).data());
  if (u.materialSpecular >= 0) {
    gl.Uniform4fv(u.materialSpecular, 1, Value(material.Specular).data());
  }
  if (u.materialEmissive >= 0) {
    gl.Uniform4fv(u.materialEmissive, 1, Value(material.Emissive).data());
  }
  if (u.materialPower >= 0) gl.Uniform1f(u.materialPower, material.Power);
  if (u.globalAmbient >= 0) {
    gl.Uniform4fv(u.globalAmbient, 1, Color(rs.render(D3DRS_AMBIENT)).data());
  }
  if (u.textureFactor >= 0) {
    gl.Uniform4fv(u.textureFactor, 1, Color(rs.render(D3DRS_TEXTUREFACTOR)).data());
  }
  if (u.stageConstant >= 0) {
    std::array<Vec4, 8> constants{};
    for (uint32_t s = 0; s < 8; ++s) constants[s] = Color(device.stages.get(s, D3DTSS_CONSTANT));
    gl.Uniform4fv(u.stageConstant, 8, constants[0].data());
  }
  if (u.alphaRef >= 0) {
    // Stays on the 0 to 255 scale, to which the shader brings the pixel's alpha before comparing.
    gl.Uniform1f(u.alphaRef, static_cast<float>(rs.render(D3DRS_ALPHAREF) & 0xFF));
  }
}

}  // namespace platform::gfx
