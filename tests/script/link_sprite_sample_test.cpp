// The sample scene's link sprites: each file reads, names its picture strip, has one cell per
// frame inside the strip and the animations "normal", "hover" and "decided".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/sprite/sprite_file.h"

namespace {

TEST(LinkSpriteSample, DoorAndWindowHaveNormalHoverAndDecidedAnimations) {
  const std::filesystem::path folder = std::filesystem::path(MARROWEN_SAMPLE_ART_DIR) / "sprite";
  for (const char* name : {"LINKDOOR", "LINKWIN"}) {
    SCOPED_TRACE(name);
    std::ifstream in(folder / (std::string(name) + ".spr"), std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. A file that
    // cannot be opened gives an empty vector here, not an error.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    SpriteFileContents contents;
    ASSERT_TRUE(ReadSpriteFile(bytes.data(), bytes.size(), name, &contents));
    // Stops the test before textures[0] is read from an empty list. An assertion failing for the
    // first sprite also leaves the second unchecked.
    ASSERT_EQ(contents.textures.size(), 1u);
    EXPECT_EQ(contents.textures[0].name, std::string(name) + ".png");
    EXPECT_TRUE(std::filesystem::exists(folder / contents.textures[0].name));
    ASSERT_EQ(contents.cells.size(), 4u);
    for (size_t i = 0; i < contents.cells.size(); ++i) {
      // Frames count from 1 while the strip is laid out from 0. With a width of 40, frame 3 would
      // start at left 80, and x would be -20, which centres the cell on the sprite's position.
      EXPECT_EQ(contents.cells[i].frame, i + 1);
      EXPECT_EQ(contents.cells[i].left, static_cast<int>(i) * contents.cells[i].width);
      EXPECT_EQ(contents.cells[i].x, -contents.cells[i].width / 2);
    }
    std::vector<std::string> animations;
    for (const SpriteFileAnimation& animation : contents.animations) animations.push_back(animation.name);
    EXPECT_EQ(animations, (std::vector<std::string>{"normal", "hover", "decided"}));
  }
}

}  // namespace
