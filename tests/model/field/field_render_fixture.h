#pragma once
// A headless device with a program folder of its own, the field graphics settings under the
// test's control and the field render state reset before and after.
#include <gtest/gtest.h>

#include "model/field/field_render_links.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace field_test {

struct Settings {
  int field_reduce = 0;
  int reflect_level = 1;
  bool bump = true;
  bool shader = true;
  bool glare = true;
  bool shadow = true;
};

class FieldRenderTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs links that read `settings_`.
  void LinkSettings();

  // A setting record with both glare counts set, so that glare is wanted.
  static SFieldSetting GlareSetting();

  Settings settings_;
  test_support::TempFolder folder_;
};

// Side of a texture slot, 0 when empty.
uint32_t Width(const D3DTexture* texture);
uint32_t Height(const D3DTexture* texture);

}  // namespace field_test
