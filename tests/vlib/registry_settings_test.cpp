/*
 * Exercises the settings functions against a registry store kept in a temporary folder. The
 * fixture points XDG_CONFIG_HOME at that folder, and gtest builds a new fixture for each test, so
 * no test sees values written by another. Writes are checked through stored(), which reads the raw
 * bytes by full key path and so does not depend on ReadSetting. The last test adds the font
 * adjustment, which combines a built-in table with a value stored through the same functions.
 */
#include "vlib/registry_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"
#include "vlib/text/text_helpers.h"

namespace reg = platform::registry;

namespace {

class RegistrySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("XDG_CONFIG_HOME")) saved_ = value;
    setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

  // The raw value at a full key path, as the store holds it.
  static std::string stored(const wchar_t* path, const char* name, uint32_t* type = nullptr) {
    reg::Key key;
    if (reg::Key::open(reg::kCurrentUser, path, key) != reg::kErrorSuccess) return "<no key>";
    // The first query passes no buffer and only learns the size; the second fills a string of that
    // size. A missing key or value comes back as a marker text, so a comparison fails with a
    // readable message.
    uint32_t size = 0;
    if (key.query_value(name, type, nullptr, &size) != reg::kErrorSuccess) return "<no value>";
    std::string data(size, '\0');
    key.query_value(name, type, data.data(), &size);
    return data;
  }

  test_support::TempFolder folder_;
  // Empty when the variable was not set at all, in which case TearDown removes it instead of
  // setting it to an empty text.
  std::optional<std::string> saved_;
};

}  // namespace

// The root chooses the folder of keys and the sub key is added below it; a null or empty sub key
// means the root's own key. The same name A is written in three places with different numbers, so
// a mix-up of paths would show.
TEST_F(RegistrySettings, RootsAndSubKeysChooseTheKey) {
  const uint32_t one = 1, two = 2, three = 3;
  ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, "A", REG_DWORD, &one, 0));
  ASSERT_TRUE(WriteSetting(L"v1_font", kCommonSettingsRoot, "A", REG_DWORD, &two, 0));
  ASSERT_TRUE(WriteSetting(nullptr, kUserSettingsRoot, "A", REG_DWORD, &three, 0));
  // The length is given because the text contains zero bytes and would otherwise end after the
  // first byte. The number is stored with its low byte first.
  EXPECT_EQ(stored(L"Software\\Ostrelan\\marrowen_1\\main", "A"), std::string("\1\0\0\0", 4));
  EXPECT_EQ(stored(L"Software\\Ostrelan\\Common\\v1_font", "A"), std::string("\2\0\0\0", 4));
  EXPECT_EQ(stored(L"Software\\Ostrelan\\marrowen_1", "A"), std::string("\3\0\0\0", 4));
  EXPECT_EQ(SettingsKeyPath(L"", kCommonSettingsRoot), L"Software\\Ostrelan\\Common");

  uint32_t value = 0, size = 99;
  // The lower-case name finds the value written as A. A maximum of 0 does not mean an empty
  // buffer, since all four bytes are still delivered, so the target must have room for the value.
  ASSERT_TRUE(ReadSetting(L"v1_font", kCommonSettingsRoot, "a", &value, 0, &size));
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(WriteSetting(L"main", 5, "A", REG_DWORD, &one, 0));  // no such root
  EXPECT_FALSE(ReadSetting(L"main", 5, "A", &value, 0, &size));
}

// A value that does not fit is refused rather than cut: 16 stored bytes against a maximum of 12
// fail and set the size to 0. A maximum equal to the size is enough.
TEST_F(RegistrySettings, ReadFailsWhenTheValueIsLargerThanTheMaximum) {
  const unsigned char record[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, "WndColorHSV", REG_BINARY, record, 16));
  unsigned char buffer[16] = {};
  uint32_t size = 99;
  EXPECT_FALSE(ReadSetting(L"main", kUserSettingsRoot, "WndColorHSV", buffer, 12, &size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(ReadSetting(L"main", kUserSettingsRoot, "WndColorHSV", buffer, 16, &size));
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(std::memcmp(buffer, record, 16), 0);
  EXPECT_FALSE(ReadSetting(L"main", kUserSettingsRoot, "Missing", buffer, 16, &size));
  EXPECT_FALSE(ReadSetting(L"nokey", kUserSettingsRoot, "WndColorHSV", buffer, 16, &size));
}

// With size 0 the writer works out the length from the type. Strings include their closing zero,
// so abc takes 4 bytes; a multi-string runs to its double zero, so ab and c take 6 and the junk is
// left out; the number types take 4 and 8. Binary data has no length of its own, so the value is
// created empty.
TEST_F(RegistrySettings, SizeZeroIsDerivedFromTheType) {
  const wchar_t* kKey = L"Software\\Ostrelan\\marrowen_1\\main";
  const uint64_t big = 0x0102030405060708ull;
  struct Case {
    const char* name;
    uint32_t type;
    const void* data;
    std::string expected;
  } cases[] = {
      {"sz", REG_SZ, "abc", std::string("abc\0", 4)},
      {"expand", REG_EXPAND_SZ, "%x%", std::string("%x%\0", 4)},
      {"multi", REG_MULTI_SZ, "ab\0c\0\0junk", std::string("ab\0c\0\0", 6)},
      {"dword", REG_DWORD, "\x01\x02\x03\x04\x05", "\x01\x02\x03\x04"},
      {"qword", REG_QWORD, &big, std::string(reinterpret_cast<const char*>(&big), 8)},
      {"binary", REG_BINARY, "xyz", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, c.name, c.type, c.data, 0)) << c.name;
    uint32_t type = 0;
    EXPECT_EQ(stored(kKey, c.name, &type), c.expected) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
}

// Deleting something that is not there counts as success, whether the key or only the value is
// missing. Failure is kept for a root that does not exist. Names match without regard to case.
TEST_F(RegistrySettings, ExistenceAndDeletion) {
  EXPECT_FALSE(SettingValueExists(L"main", kUserSettingsRoot, "X"));
  EXPECT_TRUE(DeleteSettingValue(L"main", kUserSettingsRoot, "X"));  // missing key
  const uint32_t one = 1;
  ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, "X", REG_DWORD, &one, 0));
  EXPECT_TRUE(SettingValueExists(L"main", kUserSettingsRoot, "x"));
  EXPECT_TRUE(DeleteSettingValue(L"main", kUserSettingsRoot, "Y"));  // missing value
  EXPECT_TRUE(DeleteSettingValue(L"main", kUserSettingsRoot, "X"));
  EXPECT_FALSE(SettingValueExists(L"main", kUserSettingsRoot, "X"));
  EXPECT_FALSE(DeleteSettingValue(L"main", 5, "X"));
}

// The second argument decides whether a stored value may replace the table's. Nothing is stored
// yet in the first group, so true falls back to the table as well, and an unknown or null face
// gives 0.
TEST_F(RegistrySettings, FontAdjustmentComesFromTheTableOrAValidStoredFloat) {
  EXPECT_EQ(GetFontVerticalAdjust("Gabriola", false), 0.5f);
  EXPECT_EQ(GetFontVerticalAdjust("Cambria Math", true), 2.48f);
  EXPECT_EQ(GetFontVerticalAdjust("源ノ角ゴシック Heavy", true), 0.34f);
  EXPECT_EQ(GetFontVerticalAdjust("gabriola", false), 0.0f);  // compared exactly
  EXPECT_EQ(GetFontVerticalAdjust("No Such Face", true), 0.0f);
  EXPECT_EQ(GetFontVerticalAdjust(nullptr, true), 0.0f);

  const float stored_adjust = 1.25f;
  ASSERT_TRUE(WriteSetting(L"v1_font", kCommonSettingsRoot, "Gabriola", REG_BINARY, &stored_adjust, 4));
  EXPECT_EQ(GetFontVerticalAdjust("Gabriola", true), 1.25f);
  EXPECT_EQ(GetFontVerticalAdjust("Gabriola", false), 0.5f);

  // Each write replaces the last. NaN, an 8-byte value and a 2-byte value are all ignored, and the
  // table's 0.5 is used again, so only a real number of exactly 4 bytes counts.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(WriteSetting(L"v1_font", kCommonSettingsRoot, "Gabriola", REG_BINARY, &nan, 4));
  EXPECT_EQ(GetFontVerticalAdjust("Gabriola", true), 0.5f);
  const double wide = 3.0;
  ASSERT_TRUE(WriteSetting(L"v1_font", kCommonSettingsRoot, "Gabriola", REG_BINARY, &wide, 8));
  EXPECT_EQ(GetFontVerticalAdjust("Gabriola", true), 0.5f);
  ASSERT_TRUE(WriteSetting(L"v1_font", kCommonSettingsRoot, "Gabriola", REG_BINARY, &stored_adjust, 2));
  EXPECT_EQ(GetFontVerticalAdjust("Gabriola", true), 0.5f);
}
