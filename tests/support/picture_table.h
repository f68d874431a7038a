#pragma once
// The image table of a test's program folder and its one-colour pictures: each picture is a row
// of data\btImage.dat and a file bmp\<name>.png, written anew whenever a picture is added.
#include <cstdint>
#include <vector>

#include "vlib/records/fld_table_records.h"

namespace test_support {

class TempFolder;

class PictureTable {
 public:
  // Adds image `id` named `name`, `width` x `height` pixels of the colour `argb` (0xAARRGGBB),
  // anchored at (`anchor_x`, `anchor_y`) from its position (NaN: centred); false when it could not
  // be written.
  bool add(TempFolder& program, std::int32_t id, const char* name, std::uint32_t width, std::uint32_t height,
           std::uint32_t argb, float anchor_x, float anchor_y);

 private:
  std::vector<velkor::imageinf_t> images_;
};

}  // namespace test_support
