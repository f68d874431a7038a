/*
 * Brackets each test with the same global state: program folder, render state, target base and
 * settings links are set on the way in and put back on the way out. The links read the fixture's
 * own settings, so a test assigns a field and the next prepare sees it.
 */
#include "tests/model/field/field_render_fixture.h"

#include "device/graphics/resources/d3d_texture.h"
#include "vlib/files/file_layer.h"

namespace field_test {

void FieldRenderTest::SetUp() {
  SetProgramFolder(folder_.path().wstring());
  ResetFieldRenderState();
  FieldTargetBase() = 0xFFFFFFFFu;
  LinkSettings();
}

void FieldRenderTest::TearDown() {
  ReleaseFieldRenderResources();
  ResetFieldRenderState();
  FieldTargetBase() = 0xFFFFFFFFu;
  // The installed lambdas capture this fixture, so they must go before it does, or a later call
  // would read a destroyed object.
  velkor::field::set_render_settings_links({});
  SetProgramFolder(L"");
  HeadlessDeviceTest::TearDown();
}

void FieldRenderTest::LinkSettings() {
  velkor::field::render_settings_links_t links;
  links.field_reduce = [this] { return settings_.field_reduce; };
  links.reflect_level = [this] { return settings_.reflect_level; };
  links.bump_enable = [this] { return settings_.bump; };
  links.shader_enable = [this] { return settings_.shader; };
  links.glare_enable = [this] { return settings_.glare; };
  links.shadow_enable = [this] { return settings_.shadow; };
  velkor::field::set_render_settings_links(std::move(links));
}

SFieldSetting FieldRenderTest::GlareSetting() {
  SFieldSetting setting;
  setting.glare_count1 = 2;
  setting.glare_count2 = 3;
  return setting;
}

uint32_t Width(const D3DTexture* texture) { return texture != nullptr ? texture->imageWidth : 0; }
uint32_t Height(const D3DTexture* texture) { return texture != nullptr ? texture->imageHeight : 0; }

}  // namespace field_test
