// Names from scripts stay inside the game data, read as code page 932 text.
#include <gtest/gtest.h>

#include "script/data_name_check.h"

namespace {

TEST(DataNameCheck, RefusesNamesThatLeaveTheDataAndReadsDoubleByteCharactersWhole) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"visual\\bg_room", true},
      {"..\\system.ini", false},
      {"visual\\..\\..\\x", false},
      {"visual/../x", false},
      {"..", false},
      {"\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"C:\\x", false},
      {"visual\\..x\\a..", true},
      // "表" is 0x95 0x5C: its second byte is no separator, so no ".." part follows it.
      {"visual\\\x95\x5C..", true},
      {"\x95\x5C..\\x", true},
      // A real separator after a whole double-byte character still counts.
      {"\x95\x5C\\..\\x", false},
      // A lead byte at the very end has no second byte to take.
      {"visual\\\x95", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDataName("_test", c.name), c.accepted) << c.name;
}

}  // namespace
