/*
 * Keeps the rows added so far in memory, so each new picture writes the whole table file again and
 * then its own PNG. The loaded table is dropped as well, so that the next reader loads the new
 * rows. One object therefore belongs to one program folder.
 */
#include "tests/support/picture_table.h"

#include <cstring>
#include <string>

#include "platform/image/image.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/fld_table_list.h"

namespace test_support {

bool PictureTable::add(TempFolder& program, std::int32_t id, const char* name, std::uint32_t width,
                       std::uint32_t height, std::uint32_t argb, float anchor_x, float anchor_y) {
  velkor::imageinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  record.anchor_x = anchor_x;
  record.anchor_y = anchor_y;
  record.right = static_cast<float>(width);
  record.bottom = static_cast<float>(height);
  // The zeroed record and the byte held back keep the name terminated.
  std::strncpy(record.name, name, sizeof record.name - 1);
  images_.push_back(record);
  velkor::fld_table<velkor::imageinf_t>().unload();
  program.write("data/btImage.dat", FldFile(images_));

  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, argb);
  std::vector<std::uint8_t> file;
  std::string error;
  if (!platform::image::EncodePng({width, height, width * 4, reinterpret_cast<const std::uint8_t*>(pixels.data())},
                                  true, file, error)) {
    return false;
  }
  program.write(std::string("bmp/") + name + ".png", std::string(file.begin(), file.end()));
  return true;
}

}  // namespace test_support
