// Layers of the scenario screen: what an entry of the layer list owns and releases, the layer's
// picture on the screen in list order, its re-upload from the working texture after a device
// reset, and the reset of the scenario text slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scenario_layer.h"
#include "device/sprite/scenario_layer_list.h"
#include "device/sprite/scenario_layer_sprite.h"
#include "device/sprite/scenario_layer_text_slot.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

constexpr int kSize = 32;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class ScenarioLayerTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize)); }
  void TearDown() override {
    SceneLayerList().clear();
    // Each call takes off one registration and returns false when none is left, so the loop also
    // copes with a test that registered the callback more than once or not at all.
    while (D3D_RemoveResetCallback(&RestoreLayerTextures, nullptr)) {
    }
    HeadlessDeviceTest::TearDown();
  }

  // A listed layer whose picture is `size` pixels filled with `colour`, at (x, y).
  CLayer* AddLayer(const char* name, int size, uint32_t colour, float x, float y) {
    // The layer is born with one reference and the list entry takes it over, so there is no
    // Release here. The returned pointer is good only while the entry is in the list, unless the
    // caller adds a reference.
    CLayer* layer = new CLayer();
    EXPECT_EQ(layer->CreateTexture(size, size, 0, D3DFMT_A8R8G8B8, 0, true), D3D_OK);
    EXPECT_EQ(layer->texture->ColorFill(nullptr, colour), D3D_OK);
    layer->position.x = x;
    layer->position.y = y;
    // The position was written straight into the fields, so the moved flag has to be raised by
    // hand.
    layer->flags |= D3DPlane::kMoved;
    SceneLayerList().emplace_back(0, name, layer, 0);
    return layer;
  }

  // A system-memory working texture of `size` pixels filled with `colour`.
  static std::shared_ptr<D3DTexture> WorkTexture(int size, uint32_t colour) {
    D3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTexture(size, size, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->Texture2D()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < size; ++y) {
      // Pitch is counted in bytes and may exceed size x 4, so the row address is computed on a
      // byte pointer and cast to pixels afterwards.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < size; ++x) row[x] = colour;
    }
    texture->Texture2D()->UnlockRect(0);
    // The shared pointer takes over the reference that came with CreateTexture; a Release here
    // would drop it twice.
    return ShareTexture(texture);
  }

  // The ASSERT macros only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void DrawLayers() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // Without a depth test, a later draw covers an earlier one, which makes the list order
    // visible. Culling is off so that the winding of a quad cannot hide it.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (LayerEntry& entry : SceneLayerList()) {
      if (entry.layer) {
        EXPECT_EQ(entry.layer->Draw(true), D3D_OK);
      }
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  uint32_t Pixel(int x, int y) {
    return test_support::BackBufferPixel(device_, x, y);
  }
};

TEST(ScenarioLayer, ConstructionGivesThePlayersDefaults) {
  CLayer* layer = new CLayer();
  EXPECT_EQ(layer->refCount, 1);
  EXPECT_EQ(layer->repeatX, 1.0f);
  EXPECT_EQ(layer->repeatY, 1.0f);
  EXPECT_EQ(layer->animeIndex, -1);
  EXPECT_EQ(layer->baseScale, 1.0f);
  EXPECT_EQ(layer->standSlot, 0);
  EXPECT_FALSE(layer->workTexture);
  EXPECT_FALSE(layer->uploadFailed);
  EXPECT_TRUE(layer->animeName.empty());
  // Release returns the references that remain; 0 means that the one from construction was the
  // last.
  EXPECT_EQ(layer->Release(), 0);
}

TEST_F(ScenarioLayerTest, DestroyedEntryDropsOnlyItsOwnReferences) {
  CLayer* layer = new CLayer();
  layer->AddRef();  // held elsewhere too
  D3DTexture* rule = nullptr;
  ASSERT_EQ(CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &rule), D3D_OK);
  // One reference stays with the test and the other goes to the entry through ShareTexture. The
  // count of 1 after the scope proves that the entry gave back exactly one.
  rule->AddRef();
  const size_t spritesBefore = LiveSpriteCount();
  {
    // The entry takes over the layer's construction reference without adding its own, so leaving
    // the scope brings the count from 2 to 1.
    LayerEntry entry(0, "BG", layer, 10);
    entry.ruleTexture = ShareTexture(rule);
    entry.sprite = std::make_unique<CSprite>();
    entry.sprite->name = "sp0001";
    EXPECT_EQ(LiveSpriteCount(), spritesBefore + 1);
  }
  EXPECT_EQ(layer->refCount, 1);  // still alive for its other holder
  EXPECT_EQ(rule->refCount, 1);
  EXPECT_EQ(LiveSpriteCount(), spritesBefore);  // the sprite was deleted
  EXPECT_EQ(layer->Release(), 0);
  rule->Release();
}

TEST_F(ScenarioLayerTest, ReleaseLayerEntryKeepsTheLayer) {
  CLayer* layer = new CLayer();
  LayerEntry& entry = SceneLayerList().emplace_back(1, "STAND", layer, 5);
  D3DTexture* rule = nullptr;
  ASSERT_EQ(CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &rule), D3D_OK);
  rule->AddRef();
  entry.ruleTexture = ShareTexture(rule);
  entry.smooth = 0.5f;
  // This empties the name and drops the rule texture, but the entry stays in the list with its
  // layer and that layer's single reference. TearDown releases the layer when it clears the list.
  ReleaseLayerEntry(entry);
  EXPECT_FALSE(entry.ruleTexture);
  EXPECT_TRUE(entry.name.empty());
  EXPECT_EQ(rule->refCount, 1);
  EXPECT_EQ(entry.layer, layer);
  EXPECT_EQ(layer->refCount, 1);
  rule->Release();
}

TEST_F(ScenarioLayerTest, LayersLandOnTheirPixelsInListOrder) {
  AddLayer("BG", 16, kRed, 0, 0);
  AddLayer("EV", 16, kGreen, 8, 8);  // later in the list: drawn over the first
  ASSERT_NO_FATAL_FAILURE(DrawLayers());
  // The red square covers pixels 0 to 15 and the green one 8 to 23 in both directions. (15, 15)
  // lies in both and must be green, (20, 20) only in the green one, and (2, 20) in neither.
  EXPECT_EQ(Pixel(2, 2), kRed);
  EXPECT_EQ(Pixel(15, 15), kGreen);
  EXPECT_EQ(Pixel(20, 20), kGreen);
  EXPECT_EQ(Pixel(2, 20), kBlack);
  EXPECT_EQ(Pixel(28, 28), kBlack);
}

TEST_F(ScenarioLayerTest, DeviceResetUploadsTheWorkingTextureAgain) {
  D3D_AddResetCallback(&RestoreLayerTextures, nullptr);
  CLayer* withWork = AddLayer("BG", 8, kBlue, 0, 0);
  // The plane is blue and the working texture red, so the pixel colour tells whether the upload
  // has happened.
  withWork->workTexture = WorkTexture(8, kRed);  // drawn into, not uploaded yet
  // Both marks are set by hand: a successful upload must clear the first, and a skipped layer must
  // keep the second.
  withWork->uploadFailed = true;
  CLayer* withoutWork = AddLayer("EV", 8, kBlue, 16, 0);
  withoutWork->uploadFailed = true;

  RestoreLayerTextures(0, 0, nullptr);  // before a reset: nothing
  ASSERT_NO_FATAL_FAILURE(DrawLayers());
  EXPECT_EQ(Pixel(4, 4), kBlue);
  EXPECT_TRUE(withWork->uploadFailed);

  // Reset runs the registered callback, which uploads the red working texture and clears the mark
  // without a direct call from the test.
  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  EXPECT_FALSE(withWork->uploadFailed);
  EXPECT_TRUE(withoutWork->uploadFailed);  // skipped: its mark stays as it was
  ASSERT_NO_FATAL_FAILURE(DrawLayers());
  EXPECT_EQ(Pixel(4, 4), kRed);
  EXPECT_EQ(Pixel(20, 4), kBlue);
}

// Covers two ways to fail: a working texture with no plane texture to receive it, and one of 4
// pixels against a plane of 8. The callback is called directly with 1, 1, the arguments that make
// it upload, so no device reset is needed.
TEST_F(ScenarioLayerTest, UploadWithoutAPlaneTextureIsMarkedFailed) {
  CLayer* layer = new CLayer();
  layer->workTexture = WorkTexture(8, kRed);
  SceneLayerList().emplace_back(0, "BG", layer, 0);
  CLayer* mismatched = AddLayer("EV", 8, kBlue, 0, 0);
  mismatched->workTexture = WorkTexture(4, kRed);  // no level of the plane's size
  RestoreLayerTextures(1, 1, nullptr);
  EXPECT_TRUE(layer->uploadFailed);
  EXPECT_TRUE(mismatched->uploadFailed);
}

// Counts destructions through a pointer to the test's own counter, so the counter has to outlive
// the object.
class CountedObject : public ScenarioDisplayObject {
 public:
  explicit CountedObject(int* destroyed) : destroyed_(destroyed) {}
  ~CountedObject() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(ScenarioTextSlot, ResetRestoresTheDefaultsWithTheMessageFontInForce) {
  D3DFont::SDescription messageFont{};
  messageFont.logFont.lfHeight = -40;
  messageFont.logFont.lfWeight = 700;
  std::strcpy(messageFont.logFont.lfFaceName, "IPAGothic");
  messageFont.verticalRatio = 0.25f;

  // Declared before the slot, and so destroyed after it: objects still held by the slot at the end
  // could write to the counter without harm.
  int destroyed = 0;
  ScenarioTextSlot slot;
  EXPECT_EQ(slot.index1, -1);
  EXPECT_TRUE(slot.follow_font);
  slot.text1 = "name";
  slot.lines = {"a", "b"};
  slot.index1 = 3;
  slot.index3 = 7;
  slot.follow_font = false;
  // The slot holds the sole reference to each object, so Reset dropping them must destroy both at
  // once.
  slot.object = std::make_shared<CountedObject>(&destroyed);
  slot.objects[2] = std::make_shared<CountedObject>(&destroyed);

  // The height comes from the second argument and not from the message font, whose -40 is lost;
  // weight, face and ratio are carried over.
  slot.Reset(messageFont, 25);
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(slot.text1.empty());
  EXPECT_TRUE(slot.lines.empty());
  EXPECT_EQ(slot.index1, -1);
  EXPECT_EQ(slot.index2, -1);
  EXPECT_EQ(slot.index3, -1);
  EXPECT_TRUE(slot.follow_font);
  EXPECT_EQ(slot.stored_font.logFont.lfHeight, 27);  // (int)(25 x 1.1)
  EXPECT_EQ(slot.stored_font.logFont.lfWeight, 700);
  EXPECT_STREQ(slot.stored_font.logFont.lfFaceName, "IPAGothic");
  EXPECT_EQ(slot.stored_font.verticalRatio, 0.25f);
}

}  // namespace
