// Effect objects: creation by name from the built-in effects, technique and parameter lookup,
// parameter values, the pass protocol with its saved states, and what a pass draws (a test effect
// and the scenario layers' rule transition).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/effect/d3dx_effect_definition.h"
#include "platform/gfx/effect/d3dx_effect_registry.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/device/drawing_side.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

using platform::gfx::CreateEffectFromDefinition;
using platform::gfx::EffectDefinition;
using platform::gfx::EffectParameterDefinition;
using platform::gfx::EffectPassDefinition;
using platform::gfx::EffectRenderState;
using platform::gfx::EffectSamplerDefinition;
using platform::gfx::EffectSamplerState;
using platform::gfx::EffectTechniqueDefinition;
using platform::gfx::EffectValueType;
using platform::gfx::kEffectVertexShader;

// The transition test relies on this width: its rule texture has one texel for each of the 32
// columns.
constexpr int kWidth = 32;
constexpr int kHeight = 32;
constexpr D3DCOLOR kBlack = 0xFF000000;

// Compares the four bytes of a colour one by one, so a difference in one channel can't carry into
// the next. The tolerance absorbs rounding: half of 255 is 127.5 and may come out as 0x7F or 0x80.
bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

// A test effect with every kind of parameter: its pass paints Tint (scaled by Scale when
// Enabled), and sets render and sampler states that Begin must save.
constexpr const char* kTintFragment = R"(#version 330 core
in vec4 v_diffuse;
uniform vec4 Tint;
uniform float Scale;
uniform bool Enabled;
out vec4 o_color;
void main() {
  o_color = vec4(Tint.rgb * (Enabled ? Scale : 1.0), Tint.a);
}
)";

constexpr float kScaleInitial[] = {1.0f};
constexpr float kTintInitial[] = {0.0f, 0.0f, 1.0f, 1.0f};
// The pass takes its values from here by name, so Scale, Tint and Enabled are spelled like the
// uniforms in kTintFragment. The other entries give the lookup and conversion tests further
// shapes: a 4x4 matrix, an array of two matrices, an integer, an array of three floats and a
// texture.
const EffectParameterDefinition kTestParameters[] = {
    {.name = "Scale", .type = EffectValueType::kFloat, .initial = kScaleInitial},
    {.name = "Tint", .type = EffectValueType::kFloat, .columns = 4, .initial = kTintInitial},
    {.name = "Transform", .type = EffectValueType::kFloat, .rows = 4, .columns = 4},
    {.name = "Bones", .type = EffectValueType::kFloat, .rows = 4, .columns = 4, .elements = 2},
    {.name = "Count", .type = EffectValueType::kInt},
    {.name = "Enabled", .type = EffectValueType::kBool},
    {.name = "Weights", .type = EffectValueType::kFloat, .elements = 3},
    {.name = "Picture", .type = EffectValueType::kTexture},
};
// The save test first gives each of these states another value, so that both the change in
// BeginPass and the return in End can be seen.
constexpr EffectRenderState kTintStates[] = {
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ALPHABLENDENABLE, 0},
};
constexpr EffectRenderState kSecondStates[] = {
    {D3DRS_CULLMODE, D3DCULL_CW},
    {D3DRS_TEXTUREFACTOR, 0x12345678},
};
// Each entry names the sampler, the state and its value.
constexpr EffectSamplerState kTintSamplerStates[] = {
    {0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
};
const EffectPassDefinition kTintPasses[] = {{
    .name = "paint",
    .vertexShader = kEffectVertexShader,
    .fragmentShader = kTintFragment,
    .renderStates = kTintStates,
    .samplerStates = kTintSamplerStates,
}};
// Only "two" sets states. Its CULLMODE also differs from the one in kTintStates, so the two
// techniques can be told apart by that state.
const EffectPassDefinition kTwoPasses[] = {
    {.name = "one", .vertexShader = kEffectVertexShader, .fragmentShader = kTintFragment},
    {.name = "two",
     .vertexShader = kEffectVertexShader,
     .fragmentShader = kTintFragment,
     .renderStates = kSecondStates},
};
// The order counts: a new effect starts with the first technique, and FindNextValidTechnique walks
// them in this order.
const EffectTechniqueDefinition kTestTechniques[] = {
    {.name = "paint", .passes = kTintPasses},
    {.name = "twice", .passes = kTwoPasses},
};
const EffectDefinition kTestEffect{
    .name = "test", .parameters = kTestParameters, .techniques = kTestTechniques};

// The fields must stay in the order that the vertex format in kScreenFvf lays down: 16 bytes of
// position, 4 of colour and two coordinate pairs of 8 bytes, 36 in all. Fill passes the size of
// this struct as the stride.
struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX2
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u0, v0;
  float u1, v1;
};
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Gives each test a 32 x 32 window with a device on it and an empty effect_. A test fills effect_
// through CreateTestEffect or a D3DX creation call, then draws with Fill inside Render and checks
// the pixels that come back.
class GfxD3DXEffect : public gfx_test::GfxWindowTest {
 protected:
  GfxD3DXEffect() : GfxWindowTest(kWidth, kHeight) {}

  // If the base class fails to set up, this returns at once instead of creating a device without a
  // window. The D16 depth format provides the depth buffer that Render clears.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GfxWindowTest::SetUp());
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
    ASSERT_EQ(CreateDeviceOnWindow(&params), D3D_OK);
  }
  // The effect goes first, while the device it was created on still exists; releasing it in the
  // middle of a pass still changes device state.
  void TearDown() override {
    effect_.reset();
    GfxWindowTest::TearDown();
  }

  // The ASSERT leaves only this helper when creation fails, so the calling test would go on with
  // an empty effect_. The effect's own error text is added to the failure message.
  void CreateTestEffect(const EffectDefinition& definition = kTestEffect) {
    ComPtr<ID3DXBuffer> errors;
    ASSERT_EQ(CreateEffectFromDefinition(device_.get(), definition, effect_.put(), errors.put()),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  }

  uint32_t RenderState(D3DRENDERSTATETYPE state) {
    // Starts from a value that no test expects, so a getter that writes nothing can't pass for a
    // right answer.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  }

  // Pixels come row by row from the top left, so callers find (x, y) at y * kWidth + x.
  std::vector<uint32_t> ReadPixels() {
    return test_support::BackBufferPixels(device_.get());
  }

  // A quad over the whole back buffer, coordinate set 0 left to right, set 1 right to left.
  void Fill(D3DCOLOR diffuse) {
    // Direct3D 9 puts pixel centres at whole coordinates. A quad from -0.5 to 31.5 therefore
    // covers pixels 0 to 31 exactly, and a 32-texel texture lands with one texel on each column.
    const float r = kWidth - 0.5f;
    const float b = kHeight - 0.5f;
    // Strip order: top left, top right, bottom left, bottom right, which gives two triangles. An
    // rhw of 1 means no perspective correction.
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, diffuse, 0, 0, 1, 0},
                                  {r, -0.5f, 0, 1, diffuse, 1, 0, 0, 0},
                                  {-0.5f, b, 0, 1, diffuse, 0, 1, 1, 1},
                                  {r, b, 0, 1, diffuse, 1, 1, 0, 1}};
    EXPECT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
              D3D_OK);
  }

  // The pixel at (x, 16) after clearing to black and filling through `draw`.
  template <class Draw>
  std::vector<uint32_t> Render(Draw draw) {
    // Clearing depth as well keeps an earlier draw from hiding this one when the depth test is on.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return ReadPixels();
  }

  // A texture of `width` x 1 filled with `color(x)`.
  template <class Color>
  ComPtr<IDirect3DTexture9> MakeTexture(uint32_t width, Color color) {
    // ASSERT can't be used in a function that returns a value, so failures are recorded with
    // EXPECT and the null checks below stop the work. Callers must check the texture they get.
    ComPtr<IDirect3DTexture9> texture;
    // A texture in the default pool can be locked only when it is created as dynamic.
    EXPECT_EQ(device_->CreateTexture(width, 1, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, texture.put(), nullptr),
              D3D_OK);
    if (!texture) return texture;
    // pBits starts as null, which is how a failed lock is noticed below.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    if (!locked.pBits) return texture;
    auto* row = static_cast<uint32_t*>(locked.pBits);
    // With a single row the pitch returned by the lock is not needed.
    for (uint32_t x = 0; x < width; ++x) row[x] = color(x);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
  }

  ComPtr<ID3DXEffect> effect_;
};

TEST(GfxD3DXEffectNames, EffectNameIsTheFilePartWithoutExtension) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"transition", "transition"},
      {"shader\\transition.fxo", "transition"},
      {"data/shader/Transition.fx", "Transition"},
      {"a.b\\c.d.fx", "c.d"},
      {"shader\\", ""},
      {"", ""},
  };
  // Either separator ends the folder part, and only the last dot of the file part starts the
  // extension: "a.b\c.d.fx" loses "a.b\" and then ".fx", which leaves "c.d".
  for (const Case& c : cases) EXPECT_EQ(platform::gfx::EffectNameOf(c.path), c.name) << c.path;
  // Built-in effects are found in any letter case, but the whole name has to match: "transitio"
  // finds nothing.
  EXPECT_NE(platform::gfx::FindBuiltInEffect("TRANSITION"), nullptr);
  EXPECT_EQ(platform::gfx::FindBuiltInEffect("transitio"), nullptr);
  EXPECT_EQ(platform::gfx::FindBuiltInEffect(""), nullptr);
}

TEST_F(GfxD3DXEffect, UnknownEffectFailsWithItsNameInTheErrorText) {
  ComPtr<ID3DXBuffer> errors;
  // Starts as a non-null pointer to show that a failed creation writes null. It is never
  // dereferenced.
  ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(0x1);
  EXPECT_EQ(D3DXCreateEffectFromResourceName(device_.get(), "shader\\Glow.fxo",
                                             D3DXFX_NOT_CLONEABLE | D3DXSHADER_SKIPVALIDATION,
                                             &effect, errors.put()),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(effect, nullptr);
  ASSERT_TRUE(errors);
  EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), "unknown effect Glow");
  // The size counts the closing zero: 19 characters + 1 = 20.
  EXPECT_EQ(errors->GetBufferSize(), std::strlen("unknown effect Glow") + 1);

  // Without an error buffer the result is the same.
  EXPECT_EQ(D3DXCreateEffectFromResourceName(device_.get(), "nothing", 0, effect_.put(), nullptr),
            D3DERR_NOTAVAILABLE);
  // A missing device or name is a bad call, reported differently from a well-formed request for an
  // unknown effect.
  EXPECT_EQ(D3DXCreateEffectFromResourceName(nullptr, "transition", 0, effect_.put(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffectFromResourceName(device_.get(), nullptr, 0, effect_.put(), nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(GfxD3DXEffect, ShadowMapOffersTwoPassesAndTheFieldParameters) {
  ComPtr<ID3DXBuffer> errors;
  ASSERT_EQ(D3DXCreateEffectFromResourceName(device_.get(), "shader\\ShadowMap.fxo", 0, effect_.put(), errors.put()),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  const D3DXHANDLE technique = effect_->GetTechniqueByName("RenderShadowScene");
  ASSERT_NE(technique, nullptr);
  EXPECT_EQ(effect_->ValidateTechnique(technique), D3D_OK);
  for (const char* name : {"mWVP", "mWV", "mLVP", "mP", "mTex0", "ShadowTex", "TexSize", "Bias", "SceneTex",
                           "LightAmbient"}) {
    // A null parent handle searches the effect's top-level parameters.
    EXPECT_NE(effect_->GetParameterByName(nullptr, name), nullptr) << name;
  }
  uint32_t passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  // End is accepted although no pass was opened after Begin.
  EXPECT_EQ(effect_->End(), D3D_OK);
}

TEST_F(GfxD3DXEffect, TransitionOffersUniversalAndSmooth) {
  // A bare name, a path with extension and another letter case must all lead to the same built-in
  // effect.
  for (const char* name : {"transition", "shader\\Transition.fxo", "TRANSITION.FX"}) {
    ComPtr<ID3DXBuffer> errors;
    ASSERT_EQ(D3DXCreateEffectFromResourceName(device_.get(), name,
                                               D3DXFX_NOT_CLONEABLE | D3DXSHADER_SKIPVALIDATION,
                                               effect_.put(), errors.put()),
              D3D_OK)
        << name << ": "
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    // Success leaves no error buffer behind.
    EXPECT_FALSE(errors);
    const D3DXHANDLE universal = effect_->GetTechniqueByName("universal");
    ASSERT_NE(universal, nullptr);
    EXPECT_EQ(effect_->GetTechnique(0), universal);
    // An index past the last technique gives null, so this also shows that there is only one.
    EXPECT_EQ(effect_->GetTechnique(1), nullptr);
    // The first technique is current from creation, before any SetTechnique.
    EXPECT_EQ(effect_->GetCurrentTechnique(), universal);
    EXPECT_EQ(effect_->ValidateTechnique(universal), D3D_OK);
    EXPECT_EQ(effect_->SetTechnique(universal), D3D_OK);
    const D3DXHANDLE smooth = effect_->GetParameterByName(nullptr, "Smooth");
    ASSERT_NE(smooth, nullptr);
    // A parameter can be given by its name or by its handle. Setting by name and reading by handle
    // must reach the same value; 0.25 is exact in binary, so it can be compared with ==.
    EXPECT_EQ(effect_->SetFloat("Smooth", 0.25f), D3D_OK);
    float value = 0;
    EXPECT_EQ(effect_->GetFloat(smooth, &value), D3D_OK);
    EXPECT_EQ(value, 0.25f);
    uint32_t passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    ASSERT_EQ(effect_->End(), D3D_OK);
  }
}

TEST_F(GfxD3DXEffect, NormalMapBuildsItsEightTechniquesAndTakesLightAndMaterialRecords) {
  ComPtr<ID3DXBuffer> errors;
  ASSERT_EQ(D3DXCreateEffectFromResourceName(device_.get(), "shader\\NormalMap.fxo", 0, effect_.put(), errors.put()),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  // Listed in the effect's own order, because the loop compares technique i with name i.
  const char* const names[] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                               "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(effect_->GetTechnique(i), effect_->GetTechniqueByName(names[i])) << names[i];
    // Without this check two null handles would count as equal above.
    EXPECT_NE(effect_->GetTechnique(i), nullptr) << names[i];
  }
  EXPECT_EQ(effect_->GetTechnique(8), nullptr);
  // The byte counts are those of the effect's two record parameters. SetValue refuses more bytes
  // than a parameter holds, and the zeros matter only as filler.
  const std::vector<uint8_t> lights(832, 0), material(68, 0);
  EXPECT_EQ(effect_->SetValue(effect_->GetParameterByName(nullptr, "LightObj"), lights.data(), 832), D3D_OK);
  EXPECT_EQ(effect_->SetValue(effect_->GetParameterByName(nullptr, "Material"), material.data(), 68), D3D_OK);
  for (const char* name : {"mWV", "vEyePos", "AmbientColor", "LightSpecular", "Power", "vFog", "DecaleTex", "mTex0",
                           "mTex1", "NormalMap", "WaterWave", "ReflectMap", "Aspect", "ReflectEnable", "CubeMap",
                           "CubeEnable", "UnderMap", "UnderWave", "HeightScale"}) {
    EXPECT_NE(effect_->GetParameterByName(nullptr, name), nullptr) << name;
  }
  // A name's handle is the same whichever name was asked for before it (the search starts after
  // the last one found), and a name the effect lacks is still not found.
  const char* const order[] = {"HeightScale", "mWV", "UnderWave", "mWV", "HeightScale", "Aspect", "vEyePos", "Aspect"};
  std::vector<D3DXHANDLE> first;
  // The first walk records a handle for each position; repeated names such as "mWV" are asked for
  // after different neighbours.
  for (const char* name : order) first.push_back(effect_->GetParameterByName(nullptr, name));
  // Walks the list backwards, so the searches start from other places than in the first walk.
  // Testing i before lowering it keeps the unsigned index from wrapping at 0.
  for (size_t i = std::size(order); i-- > 0;) {
    EXPECT_EQ(effect_->GetParameterByName(nullptr, order[i]), first[i]) << order[i];
    // Differs from "HeightScale" only in the case of one letter, and comes right after a
    // successful lookup.
    EXPECT_EQ(effect_->GetParameterByName(nullptr, "Heightscale"), nullptr);
  }
  // Rules out a lookup that answers every name with the same handle.
  EXPECT_NE(first[0], first[1]);
}

TEST_F(GfxD3DXEffect, LookupsGiveNullForWhatTheEffectLacks) {
  CreateTestEffect();
  EXPECT_EQ(effect_->GetTechniqueByName("PAINT"), nullptr);  // names keep their case
  EXPECT_EQ(effect_->GetTechniqueByName(nullptr), nullptr);
  EXPECT_EQ(effect_->GetParameterByName(nullptr, "scale"), nullptr);
  EXPECT_EQ(effect_->GetParameterByName(nullptr, nullptr), nullptr);
  const D3DXHANDLE scale = effect_->GetParameterByName(nullptr, "Scale");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(effect_->GetParameterByName(scale, "Tint"), nullptr);  // no structures
  // An unknown name and a null handle are refused in the same way, both when setting parameters
  // and when choosing techniques.
  EXPECT_EQ(effect_->SetFloat("NoSuch", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetTechnique("NoSuch"), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->ValidateTechnique("NoSuch"), D3DERR_INVALIDCALL);

  // A technique handle is not a parameter, even though both are handles of this effect.
  const D3DXHANDLE paint = effect_->GetTechniqueByName("paint");
  EXPECT_EQ(effect_->SetFloat(paint, 1.0f), D3DERR_INVALIDCALL);

  D3DXHANDLE next = nullptr;
  // Null asks for the first technique, and each later call passes the one before. After the last
  // the result is null with D3D_OK, so callers must test the handle, not the return code.
  ASSERT_EQ(effect_->FindNextValidTechnique(nullptr, &next), D3D_OK);
  EXPECT_EQ(next, paint);
  ASSERT_EQ(effect_->FindNextValidTechnique(next, &next), D3D_OK);
  EXPECT_EQ(next, effect_->GetTechniqueByName("twice"));
  ASSERT_EQ(effect_->FindNextValidTechnique(next, &next), D3D_OK);
  EXPECT_EQ(next, nullptr);

  ComPtr<IDirect3DDevice9Ex> device;
  ASSERT_EQ(effect_->GetDevice(device.put()), D3D_OK);
  EXPECT_EQ(device.get(), device_.get());
}

// Where a name was found is remembered by the address of its text; a caller's buffer that names
// one parameter and then another (or none) must reach the one it names now.
TEST_F(GfxD3DXEffect, ANameBufferWrittenAgainNamesItsNewParameter) {
  CreateTestEffect();
  // Stays at one address for the whole test while its text changes.
  char name[16] = "Scale";
  const struct {
    const char* text;
    float value;
    HRESULT result;
  } steps[] = {
      {"Scale", 2.0f, D3D_OK}, {"Count", 7.0f, D3D_OK}, {"Scale", 3.0f, D3D_OK}, {"Missing", 1.0f, D3DERR_INVALIDCALL},
      {"Count", 9.0f, D3D_OK},
  };
  for (const auto& step : steps) {
    // Rewrites the text in place, so SetFloat sees the same pointer in each step. The longest
    // text, "Missing", needs 8 of the 16 bytes.
    std::strcpy(name, step.text);
    EXPECT_EQ(effect_->SetFloat(name, step.value), step.result) << step.text;
  }
  // The literals below lie at other addresses than the buffer. Scale must hold its second value,
  // 3, and Count its second, 9; the 1 meant for "Missing" must have reached neither.
  float value = 0.0f;
  ASSERT_EQ(effect_->GetFloat("Scale", &value), D3D_OK);
  EXPECT_EQ(value, 3.0f);
  ASSERT_EQ(effect_->GetFloat("Count", &value), D3D_OK);
  EXPECT_EQ(value, 9.0f);
}

TEST_F(GfxD3DXEffect, ParametersConvertBetweenTypesAndReadBack) {
  CreateTestEffect();
  float f = 0;
  D3DXVECTOR4 v;
  // Initial values come from the definition.
  ASSERT_EQ(effect_->GetFloat("Scale", &f), D3D_OK);
  EXPECT_EQ(f, 1.0f);
  ASSERT_EQ(effect_->GetVector("Tint", &v), D3D_OK);
  EXPECT_EQ(v.z, 1.0f);

  // Each case stores a value through a setter of one type and reads it back as a float. The
  // lambdas capture nothing, which lets them convert to the plain function pointer.
  struct Case {
    const char* parameter;
    HRESULT (*set)(ID3DXEffect*, const char*);
    float expected;
  } cases[] = {
      {"Scale", [](ID3DXEffect* e, const char* p) { return e->SetInt(p, 3); }, 3.0f},
      {"Scale", [](ID3DXEffect* e, const char* p) { return e->SetBool(p, 5); }, 1.0f},
      {"Count", [](ID3DXEffect* e, const char* p) { return e->SetFloat(p, 2.75f); }, 2.0f},
      {"Count", [](ID3DXEffect* e, const char* p) { return e->SetFloat(p, -2.75f); }, -2.0f},
      {"Count", [](ID3DXEffect* e, const char* p) { return e->SetFloat(p, 1e20f); }, 2147483647.0f},
      {"Enabled", [](ID3DXEffect* e, const char* p) { return e->SetFloat(p, 0.5f); }, 1.0f},
      {"Enabled", [](ID3DXEffect* e, const char* p) { return e->SetInt(p, 0); }, 0.0f},
      {"Weights",
       [](ID3DXEffect* e, const char* p) {
         const float w[] = {4.0f, 5.0f, 6.0f, 7.0f};  // one too many: the rest is ignored
         return e->SetFloatArray(p, w, 4);
       },
       4.0f},
  };
  // Into an integer a float is cut towards zero (2.75 gives 2, -2.75 gives -2) and held at the
  // largest int when too big (1e20). Into a bool anything but 0 becomes 1, so 0.5 is not cut to 0
  // first.
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(effect_.get(), c.parameter), D3D_OK) << c.parameter;
    // For an array such as Weights, GetFloat returns the first element.
    ASSERT_EQ(effect_->GetFloat(c.parameter, &f), D3D_OK) << c.parameter;
    EXPECT_EQ(f, c.expected) << c.parameter;
  }

  // A vector into a scalar keeps x; a vector read back fills what the parameter lacks with 0.
  const D3DXVECTOR4 four(9.0f, 8.0f, 7.0f, 6.0f);
  ASSERT_EQ(effect_->SetVector("Scale", &four), D3D_OK);
  ASSERT_EQ(effect_->GetVector("Scale", &v), D3D_OK);
  EXPECT_EQ(v.x, 9.0f);
  EXPECT_EQ(v.y, 0.0f);
  // Tint has four columns, so it takes the whole vector, w included.
  ASSERT_EQ(effect_->SetVector("Tint", &four), D3D_OK);
  ASSERT_EQ(effect_->GetVector("Tint", &v), D3D_OK);
  EXPECT_EQ(v.w, 6.0f);

  // Raw values in the parameter's own type.
  const int32_t count = 42;
  // SetValue copies the bytes as they are, so the source must already be an int32_t; the
  // conversion to float happens only in GetFloat.
  ASSERT_EQ(effect_->SetValue("Count", &count, sizeof count), D3D_OK);
  ASSERT_EQ(effect_->GetFloat("Count", &f), D3D_OK);
  EXPECT_EQ(f, 42.0f);
  // Five floats are 20 bytes against the 16 of Tint. SetValue refuses the whole call, while
  // SetFloatArray above accepts surplus numbers and drops them.
  const float tooMany[5] = {};
  EXPECT_EQ(effect_->SetValue("Tint", tooMany, sizeof tooMany), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetValue("Tint", nullptr, 4), D3DERR_INVALIDCALL);
}

TEST_F(GfxD3DXEffect, MatricesAndTexturesGoOnlyWhereTheyFit) {
  CreateTestEffect();
  D3DXMATRIX m;
  // Numbers the cells 1 to 16 row by row, so a transposed result would differ: row 0, column 1
  // holds 2, and row 1, column 0 holds 5.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i + 1);
  ASSERT_EQ(effect_->SetMatrix("Transform", &m), D3D_OK);
  D3DXMATRIX back;
  ASSERT_EQ(effect_->GetMatrix("Transform", &back), D3D_OK);
  EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);

  const D3DXMATRIX two[2] = {m, m};
  const D3DXMATRIX three[3] = {m, m, m};
  // Bones has two elements. A third matrix makes the call fail instead of being dropped.
  EXPECT_EQ(effect_->SetMatrixArray("Bones", two, 2), D3D_OK);
  EXPECT_EQ(effect_->SetMatrixArray("Bones", three, 3), D3DERR_INVALIDCALL);

  // Tint has the four columns of a matrix but only one row, so it takes part in no matrix call.
  EXPECT_EQ(effect_->SetMatrix("Tint", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->GetMatrix("Tint", &back), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetVector("Transform", nullptr), D3DERR_INVALIDCALL);
  // A texture parameter takes no numbers, and a number parameter takes no texture.
  EXPECT_EQ(effect_->SetFloat("Picture", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->GetFloat("Picture", nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetTexture("Scale", nullptr), D3DERR_INVALIDCALL);

  // The effect holds a reference to its texture until another replaces it.
  ComPtr<IDirect3DTexture9> texture = MakeTexture(2, [](uint32_t) { return 0xFFFFFFFFu; });
  ASSERT_TRUE(texture);
  // AddRef returns the count including the one just added, so the result is one too high. Only
  // differences between two results are compared, where that cancels out.
  auto references = [&] {
    const uint32_t n = texture->AddRef();
    texture->Release();
    return n;
  };
  const uint32_t alone = references();
  ASSERT_EQ(effect_->SetTexture("Picture", texture.get()), D3D_OK);
  EXPECT_EQ(references(), alone + 1);
  // Setting null drops the reference, which brings the count back to where it began.
  ASSERT_EQ(effect_->SetTexture("Picture", nullptr), D3D_OK);
  EXPECT_EQ(references(), alone);
}

TEST_F(GfxD3DXEffect, BeginSavesAndEndRestoresWhatThePassesSet) {
  CreateTestEffect();
  // Each state gets a value that the pass will change, so a restored state can't be mistaken for
  // one that was never touched.
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), D3D_OK);

  uint32_t passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);  // Begin itself sets nothing
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), D3DZB_FALSE);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
  uint32_t address = 0;
  ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address), D3D_OK);
  EXPECT_EQ(address, D3DTADDRESS_CLAMP);
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);  // EndPass restores nothing
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), D3DZB_TRUE);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
  ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address), D3D_OK);
  EXPECT_EQ(address, D3DTADDRESS_MIRROR);

  // Every pass of the technique is covered, whichever ran; End with a pass open closes it.
  ASSERT_EQ(effect_->SetTechnique("twice"), D3D_OK);
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  // Opens the second pass without running the first; it is the one that sets the texture factor.
  ASSERT_EQ(effect_->BeginPass(1), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x12345678u);
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
  // White is Direct3D's default texture factor, which this test had not changed before the pass.
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  // End has already closed the pass, so there is none left to end.
  EXPECT_EQ(effect_->EndPass(), D3DERR_INVALIDCALL);

  // Told not to save, End leaves the pass's states; told to keep sampler states, those alone.
  ASSERT_EQ(effect_->SetTechnique("paint"), D3D_OK);
  // Begin takes null when the caller doesn't want the pass count. Before this run the address mode
  // is MIRROR and culling is CCW, so the two checks after End show which of them was restored.
  ASSERT_EQ(effect_->Begin(nullptr, D3DXFX_DONOTSAVESAMPLERSTATE), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
  ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address), D3D_OK);
  EXPECT_EQ(address, D3DTADDRESS_CLAMP);
  // The run before left culling at CCW, so the NONE found at the end comes from this pass.
  ASSERT_EQ(effect_->Begin(nullptr, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
}

TEST_F(GfxD3DXEffect, PassCallsOutOfOrderAreRefused) {
  CreateTestEffect();
  // The accepted order is Begin, BeginPass, CommitChanges as often as needed, EndPass, End. Here
  // each of the later calls is tried before any Begin.
  EXPECT_EQ(effect_->BeginPass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->CommitChanges(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->EndPass(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->End(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
  EXPECT_EQ(effect_->Begin(nullptr, 0), D3DERR_INVALIDCALL);
  // The technique is fixed from Begin to End.
  EXPECT_EQ(effect_->SetTechnique("twice"), D3DERR_INVALIDCALL);
  // "paint" has one pass, so index 0 is the only valid one.
  EXPECT_EQ(effect_->BeginPass(1), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  // A pass that is already open can't be opened again before EndPass.
  EXPECT_EQ(effect_->BeginPass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->CommitChanges(), D3D_OK);
  EXPECT_EQ(effect_->EndPass(), D3D_OK);
  EXPECT_EQ(effect_->End(), D3D_OK);
}

TEST_F(GfxD3DXEffect, TheDeviceDrawsWithAPassOnlyWhileItIsOpen) {
  CreateTestEffect();
  // The pass hands its program to the device through programOverride; null there means that the
  // device draws with its own programs.
  platform::gfx::FixedFunctionDevice* pipeline = platform::gfx::DrawingSide(device_.get());
  ASSERT_NE(pipeline, nullptr);
  ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
  // Begin alone doesn't take over drawing; BeginPass does.
  EXPECT_EQ(pipeline->programOverride, nullptr);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  EXPECT_NE(pipeline->programOverride, nullptr);
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  EXPECT_EQ(pipeline->programOverride, nullptr);

  // Losing the device, or releasing the effect, in the middle of a pass hands the device back.
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  ASSERT_EQ(effect_->OnLostDevice(), D3D_OK);
  EXPECT_EQ(pipeline->programOverride, nullptr);
  // Losing the device ended the Begin as well as the pass, so there is nothing left for End.
  EXPECT_EQ(effect_->End(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect_->OnResetDevice(), D3D_OK);
  ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  // Releases the effect with its pass still open, without EndPass or End.
  effect_.reset();
  EXPECT_EQ(pipeline->programOverride, nullptr);
  // CCW is Direct3D's default and the pass sets NONE, so the release must have put the saved
  // states back too.
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
}

TEST_F(GfxD3DXEffect, BrokenDefinitionsFailWithAReason) {
  // The first broken part: GLSL text that can't compile, while the vertex shader is sound.
  const EffectPassDefinition badProgram[] = {{
      .name = "broken",
      .vertexShader = kEffectVertexShader,
      .fragmentShader = "#version 330 core\nvoid main() { this is not glsl }\n",
  }};
  const EffectTechniqueDefinition badProgramTechniques[] = {{.name = "t", .passes = badProgram}};
  // The second: the sampler takes its texture from Scale, which exists but holds a float.
  const EffectSamplerDefinition notATexture[] = {{.uniform = "s", .texture = "Scale"}};
  const EffectPassDefinition badSampler[] = {{
      .name = "sampling",
      .vertexShader = kEffectVertexShader,
      .fragmentShader = kTintFragment,
      .samplers = notATexture,
  }};
  const EffectTechniqueDefinition badSamplerTechniques[] = {{.name = "t", .passes = badSampler}};
  // The third: a parameter of 3 rows and 2 columns. The techniques used with it are the working
  // ones, so only the shape can be at fault.
  const EffectParameterDefinition badShape[] = {
      {.name = "Odd", .type = EffectValueType::kFloat, .rows = 3, .columns = 2}};

  // Faults in a pass give E_FAIL and a fault in a parameter gives D3DERR_INVALIDCALL; text is a
  // piece that the error message must contain.
  struct Case {
    EffectDefinition definition;
    HRESULT result;
    const char* text;
  } cases[] = {
      {{.name = "a", .parameters = kTestParameters, .techniques = badProgramTechniques},
       E_FAIL,
       "fragment shader"},
      {{.name = "b", .parameters = kTestParameters, .techniques = badSamplerTechniques},
       E_FAIL,
       "names no texture parameter Scale"},
      {{.name = "c", .parameters = badShape, .techniques = kTestTechniques},
       D3DERR_INVALIDCALL,
       "parameter Odd"},
  };
  for (const Case& c : cases) {
    ComPtr<ID3DXBuffer> errors;
    EXPECT_EQ(CreateEffectFromDefinition(device_.get(), c.definition, effect_.put(),
                                         errors.put()),
              c.result)
        << c.definition.name;
    // A failed creation must leave no half-built effect.
    EXPECT_FALSE(effect_);
    ASSERT_TRUE(errors) << c.definition.name;
    const std::string text = static_cast<const char*>(errors->GetBufferPointer());
    // Looks for a part of the text only, because a shader compiler's own message differs between
    // drivers.
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST_F(GfxD3DXEffect, PassDrawsWithTheValuesCommittedLast) {
  CreateTestEffect();
  const D3DXVECTOR4 red(1.0f, 0.0f, 0.0f, 1.0f);
  const D3DXVECTOR4 green(0.0f, 1.0f, 0.0f, 1.0f);
  // Takes pixel (16, 16), well inside the quad and away from its edges.
  auto centre = [](const std::vector<uint32_t>& pixels) { return pixels[16 * kWidth + 16]; };
  ASSERT_EQ(effect_->SetVector("Tint", &red), D3D_OK);
  ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  // The quad's own colour is blue, so red proves that the pass's program draws it. BeginPass sends
  // the values set before it without a CommitChanges.
  EXPECT_EQ(centre(Render([&] { Fill(0xFF0000FF); })), 0xFFFF0000u);

  // Not committed yet: the pass still paints red.
  ASSERT_EQ(effect_->SetVector("Tint", &green), D3D_OK);
  // From here the shader multiplies the colour by Scale; so far Enabled was false and Scale had no
  // effect.
  ASSERT_EQ(effect_->SetBool("Enabled", 1), D3D_OK);
  ASSERT_EQ(effect_->SetFloat("Scale", 0.5f), D3D_OK);
  EXPECT_EQ(centre(Render([&] { Fill(0xFF0000FF); })), 0xFFFF0000u);
  ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
  // Green times 0.5 is 127.5 of 255, which may round either way, hence Near instead of an exact
  // comparison.
  EXPECT_TRUE(Near(centre(Render([&] { Fill(0xFF0000FF); })), 0xFF008000u));

  // After the pass the device's own programs draw the diffuse colour again.
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(centre(Render([&] { Fill(0xFF0000FF); })), 0xFF0000FFu);
}

// Each pass program keeps the values it was last given and is sent only what changed since; a
// value committed while another pass drew, or set and set back before a commit, must still reach
// the pass that draws next.
TEST_F(GfxD3DXEffect, EveryPassDrawsTheValuesCommittedLastWhicheverPassDrewBefore) {
  CreateTestEffect();
  const D3DXVECTOR4 red(1.0f, 0.0f, 0.0f, 1.0f);
  const D3DXVECTOR4 green(0.0f, 1.0f, 0.0f, 1.0f);
  const D3DXVECTOR4 blue(0.0f, 0.0f, 1.0f, 1.0f);
  auto centre = [](const std::vector<uint32_t>& pixels) { return pixels[16 * kWidth + 16]; };
  // An empty tint list sets nothing, so that step must draw the tint left by the step before, even
  // when another technique drew it.
  const struct {
    const char* technique;
    std::vector<D3DXVECTOR4> tints;  // set one after another before the pass begins
    uint32_t expected;
  } steps[] = {
      {"paint", {red}, 0xFFFF0000u},
      {"twice", {green}, 0xFF00FF00u},
      {"paint", {}, 0xFF00FF00u},  // committed while "twice" drew
      {"paint", {blue, red}, 0xFFFF0000u},
      {"twice", {blue, green, red}, 0xFFFF0000u},
      {"twice", {green}, 0xFF00FF00u},
      {"paint", {red, green}, 0xFF00FF00u},  // set away and back: the same as committed
      {"paint", {red}, 0xFFFF0000u},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.technique << " " << std::hex << step.expected);
    ASSERT_EQ(effect_->SetTechnique(effect_->GetTechniqueByName(step.technique)), D3D_OK);
    for (const D3DXVECTOR4& tint : step.tints) ASSERT_EQ(effect_->SetVector("Tint", &tint), D3D_OK);
    ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    // Pass 0 is "paint" or, for "twice", its pass "one"; both use the same shader text but are
    // separate passes.
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    EXPECT_EQ(centre(Render([&] { Fill(0xFF0000FF); })), step.expected);
    ASSERT_EQ(effect_->EndPass(), D3D_OK);
    ASSERT_EQ(effect_->End(), D3D_OK);
  }
  // Within one pass: committed, drawn, changed and committed again, drawn again.
  ASSERT_EQ(effect_->SetTechnique(effect_->GetTechniqueByName("paint")), D3D_OK);
  ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  // Green comes back after red: a value that was sent before must be sent again once another has
  // replaced it.
  for (const auto& [tint, expected] : {std::pair{green, 0xFF00FF00u}, std::pair{red, 0xFFFF0000u},
                                       std::pair{green, 0xFF00FF00u}}) {
    ASSERT_EQ(effect_->SetVector("Tint", &tint), D3D_OK);
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    EXPECT_EQ(centre(Render([&] { Fill(0xFF0000FF); })), expected);
  }
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
}

// A texture parameter follows the same commit rules as the values: the pass samples the texture
// committed last, not one set since, and a texture set away and back is the committed one.
TEST_F(GfxD3DXEffect, PassSamplesTheTextureCommittedLast) {
  // Samples with the first coordinate set and uses nothing else, so the quad's white diffuse
  // colour doesn't show in the result.
  constexpr const char* kPictureFragment = R"(#version 330 core
in vec4 v_stageCoord[4];
uniform sampler2D u_picture;
out vec4 o_color;
void main() {
  o_color = texture(u_picture, v_stageCoord[0].xy);
}
)";
  // Ties the shader's sampler uniform to the texture parameter that supplies it.
  const EffectSamplerDefinition samplers[] = {{.uniform = "u_picture", .texture = "Picture"}};
  const EffectPassDefinition passes[] = {{.name = "picture",
                                          .vertexShader = kEffectVertexShader,
                                          .fragmentShader = kPictureFragment,
                                          .samplers = samplers}};
  const EffectTechniqueDefinition techniques[] = {{.name = "picture", .passes = passes}};
  CreateTestEffect({.name = "pictured", .parameters = kTestParameters, .techniques = techniques});
  // A single texel gives the same colour wherever it is sampled, so filtering and addressing don't
  // matter.
  ComPtr<IDirect3DTexture9> red = MakeTexture(1, [](uint32_t) { return 0xFFFF0000u; });
  ComPtr<IDirect3DTexture9> green = MakeTexture(1, [](uint32_t) { return 0xFF00FF00u; });
  ASSERT_TRUE(red && green);
  auto centre = [&] { return Render([&] { Fill(0xFFFFFFFF); })[16 * kWidth + 16]; };

  ASSERT_EQ(effect_->SetTexture("Picture", red.get()), D3D_OK);
  ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  // All steps run inside one open pass. The first draws the red that BeginPass committed; the step
  // with null must give opaque black and not go on showing the texture before it.
  const struct {
    std::vector<IDirect3DTexture9*> set;  // one after another
    bool commit;
    uint32_t expected;
  } steps[] = {
      {{}, false, 0xFFFF0000u},
      {{green.get()}, false, 0xFFFF0000u},  // not committed yet
      {{}, true, 0xFF00FF00u},
      {{red.get(), green.get()}, true, 0xFF00FF00u},
      {{nullptr}, true, kBlack},
      {{red.get()}, true, 0xFFFF0000u},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << step.expected);
    for (IDirect3DTexture9* texture : step.set)
      ASSERT_EQ(effect_->SetTexture("Picture", texture), D3D_OK);
    // Without the commit a texture set in this step has to wait for a later one: the green set in
    // the second step is drawn only in the third.
    if (step.commit) ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    EXPECT_EQ(centre(), step.expected);
  }
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
}

TEST_F(GfxD3DXEffect, TransitionRevealsThePictureWhereTheRuleReachesTheAlphaTestThreshold) {
  ASSERT_EQ(D3DXCreateEffectFromResourceName(device_.get(), "transition", 0, effect_.put(),
                                             nullptr),
            D3D_OK);
  // Rule: 32 steps from dark (left) to light (right) in grey and alpha, one per column; picture:
  // plain white.
  ComPtr<IDirect3DTexture9> rule = MakeTexture(kWidth, [](uint32_t x) {
    // Column x gets 8x + 4, from 4 at the left to 252 at the right, written to alpha and to all
    // three colours.
    const uint32_t v = x * 8 + 4;
    return (v << 24) | (v << 16) | (v << 8) | v;
  });
  ComPtr<IDirect3DTexture9> picture = MakeTexture(2, [](uint32_t) { return 0xFFFFFFFFu; });
  ASSERT_TRUE(rule && picture);
  // The transition reads both textures from the device's stages, the picture from 0 and the rule
  // from 1, and not from effect parameters.
  ASSERT_EQ(device_->SetTexture(0, picture.get()), D3D_OK);
  ASSERT_EQ(device_->SetTexture(1, rule.get()), D3D_OK);
  // With this blending over the black clear, a hidden column stays black, a shown one turns white
  // and a partly shown one grey.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  // Makes stage 1 read coordinate set 1, which Fill runs from right to left.
  ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1), D3D_OK);

  // The layer's alpha A is the progress; the picture shows over the columns whose rule alpha
  // reaches trunc((1 - A/255) x 256), as the plain alpha-test wipe shows them (127 at A = 128).
  auto draw = [&](uint32_t alpha, float smooth) {
    EXPECT_EQ(effect_->SetTechnique(effect_->GetTechniqueByName("universal")), D3D_OK);
    EXPECT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    EXPECT_EQ(effect_->BeginPass(0), D3D_OK);
    // Smooth is set with the pass already open, so it needs the CommitChanges below to reach the
    // drawing.
    EXPECT_EQ(effect_->SetFloat("Smooth", smooth), D3D_OK);
    EXPECT_EQ(effect_->CommitChanges(), D3D_OK);
    // The progress travels in the alpha of the vertex colour; the colour itself is white and
    // leaves the picture as it is.
    auto pixels = Render([&] { Fill((alpha << 24) | 0xFFFFFF); });
    EXPECT_EQ(effect_->EndPass(), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);
    return pixels;
  };
  // Coordinate set 1 runs right to left: the bright end of the rule lies on the left.
  auto row = draw(128, 0.0f);
  for (int x = 0; x < kWidth; ++x) {
    // The threshold is 127. Column 15 has 16 * 8 + 4 = 132 and is shown, column 16 has 15 * 8 + 4
    // = 124 and is hidden, so the edge lies in the middle.
    const uint32_t v = (kWidth - 1 - x) * 8 + 4;  // the rule under column x
    EXPECT_EQ(row[16 * kWidth + x], v >= 127 ? 0xFFFFFFFFu : kBlack) << x;
  }
  // At alpha 0 the threshold is 256, above any rule value; at 255 it is 0, which every column
  // reaches.
  for (uint32_t pixel : draw(0, 0.0f)) EXPECT_EQ(pixel, kBlack);
  for (uint32_t pixel : draw(255, 0.0f)) EXPECT_EQ(pixel, 0xFFFFFFFFu);

  // A wide band softens the edge: partly shown columns between the shown and the hidden ones.
  row = draw(128, 0.5f);
  int partial = 0;
  for (int x = 0; x < kWidth; ++x) {
    // One channel is enough, since white over black gives equal channels. Values close to black or
    // white count as fully hidden or fully shown.
    const uint32_t red = (row[16 * kWidth + x] >> 16) & 0xFF;
    if (red > 0x10 && red < 0xF0) ++partial;
  }
  // A quarter of the 32 columns; a hard edge would give none.
  EXPECT_GE(partial, 8);

  // With the stage reading set 0, the bright end is on the right.
  ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0), D3D_OK);
  row = draw(128, 0.0f);
  // The rule now reads 8x + 4 at column x: 20 at column 2 lies below 127, and 236 at column 29
  // lies above it.
  EXPECT_EQ(row[16 * kWidth + 2], kBlack);
  EXPECT_EQ(row[16 * kWidth + 29], 0xFFFFFFFFu);
}

}  // namespace
