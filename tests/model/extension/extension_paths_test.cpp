// Paths of extension files: splitting, sibling files and paths that must stay inside the
// program folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "model/extension/contained_path.h"
#include "model/extension/sibling_path.h"
#include "model/extension/split_path.h"
#include "vlib/log.h"

namespace extension_paths_test {

// In every row the four parts joined in order give the path back: the drive keeps its colon, the
// folder its last separator and the extension its dot. Only a dot after the last separator can
// start the extension, so "c:/a.b/file" has none.
TEST(ExtensionPathsTest, SplitsLikeSplitpathWithoutBreakingDoubleByteCharacters) {
  struct Case {
    const char* path;
    const char* drive;
    const char* folder;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"mesh\\map\\rock.x", "", "mesh\\map\\", "rock", ".x"},
      {"c:/a.b/file", "c:", "/a.b/", "file", ""},
      {"name.tar.gz", "", "", "name.tar", ".gz"},
      {"dir\\.hidden", "", "dir\\", "", ".hidden"},
      {"\x95\x5c\\\x95\x5c.png", "", "\x95\x5c\\", "\x95\x5c", ".png"},  // trail byte '\' is no separator
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const SplitPath parts = SplitPathCp932(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.base, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

// Parts are judged whole. "a..b\\..c" passes because neither part is exactly "..", while "tex\\.."
// is refused although it would only lead back to the starting folder.
TEST(ExtensionPathsTest, ContainedPathsRefuseAbsoluteDriveAndParentParts) {
  struct Case {
    const char* path;
    bool contained;
  };
  const Case cases[] = {
      {"tex\\rock.png", true},   {"a..b\\..c", true},     {"", true},
      {"\x81\x2e\x2e", true},    {"..\\rock.png", false}, {"tex/../../x", false},
      {"tex\\..", false},        {"\\rock.png", false},   {"/etc/passwd", false},
      {"c:rock.png", false},     {"C:\\x", false},        {"\\\\server\\share", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsContainedPath(c.path), c.contained) << c.path;
}

TEST(ExtensionPathsTest, SiblingPathTakesTheFolderOfOneAndTheNameOfTheOther) {
  std::string out;
  EXPECT_TRUE(MakeSiblingPath(out, "mesh\\map\\rock.png", "other\\normal.dds"));
  EXPECT_EQ(out, "mesh\\map\\normal.dds");
  EXPECT_TRUE(MakeSiblingPath(out, "rock.png", "wave07"));
  EXPECT_EQ(out, "wave07");

  // Logging must be on before the refused calls, because the last expectation looks for their
  // message in the captured stderr.
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(MakeSiblingPath(out, "..\\tex\\rock.png", "n.png"));
  // A refused call empties the output, so "wave07" from the call before does not linger.
  EXPECT_EQ(out, "");
  // The first path is acceptable here; the name taken from the second one turns the result into a
  // parent part.
  EXPECT_FALSE(MakeSiblingPath(out, "tex\\rock.png", ".."));  // base "." and extension "."
  EXPECT_FALSE(MakeSiblingPath(out, "c:\\tex\\rock.png", "n.png"));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), ::testing::HasSubstr("MakeSiblingPath: "));
}

}  // namespace extension_paths_test
