// The keys a capture never binds: those that end it, those refused, and every other key.
#include "data/keys/bindable_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(BindableKeysTest, EndingUnbindableAndOrdinaryKeys) {
  struct Case {
    unsigned key;
    int expected;
  };
  const Case cases[] = {{0x00, -1}, {0xf4, -1}, {0x1b, 0}, {0x70, 0}, {0x7e, 0}, {0x7f, 1}, {0x15, 0},
                        {0xa6, 0},  {0xb7, 0},  {0xb8, 1}, {0x01, 0}, {0x03, 1}, {0x41, 1}, {0x0d, 1},
                        {0xe5, 0},  {0xf1, 1}};
  for (const Case& c : cases) EXPECT_EQ(velkor::data::classify_bindable_key(c.key), c.expected) << std::hex << c.key;
  EXPECT_EQ(velkor::data::unbindable_key_count(), 66u);
}

}  // namespace
