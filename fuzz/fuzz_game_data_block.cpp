// Loads arbitrary bytes as a saved game-data block, decodes every section it carries and saves
// it again: a damaged save must load as defaults, never crash or allocate without bound, and
// the saved block must load again.
//
// Every decode resets the game data, and the reset drops the battle configuration, which the
// next section read loads again. The target gives it a small configuration that holds every
// check value: a missing one would be searched for, logged as missing and logged again for each
// check id on every input, and those paths would be most of each run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "battle_records/bt_config.h"
#include "data/sections/game_data_block.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/streak_rolls.h"
#include "platform/codepage/file_names.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace {

// A program folder holding only data/btConfig.dat, removed when the process ends.
class ConfigFolder {
 public:
  ConfigFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-game-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "data");
    velkor::tree_array_writer_t config;
    for (std::int32_t id = 0; id <= velkor::battle::kConfigCheckerIds[std::size(velkor::battle::kConfigCheckerIds) - 1]; ++id) {
      if (id >= velkor::battle::kConfigCheckerIds[0]) {
        config.write_uint(velkor::battle::kConfigCheckValue);
      } else {
        config.write_int(1);
      }
    }
    const std::vector<std::uint8_t> bytes = config.finish();
    std::FILE* file = std::fopen((folder_ / "data" / "btConfig.dat").c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
    SetProgramFolder(platform::codepage::file_name_to_wide(folder_.string()) + L"/");
  }
  ~ConfigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace game = velkor::data;
  static const ConfigFolder config_folder;
  loggingEnabled = 0;
  const std::uint8_t* cursor = data;
  if (!DecodeGameDataBlock(cursor, data + size)) return 0;
  (void)game::ivalues();
  (void)game::fvalues();
  (void)game::svalues();
  (void)game::player_progress();
  (void)game::entered_players();
  (void)game::active_valets();
  (void)game::valet_youriki();
  (void)game::capture_counts_section().get();
  (void)game::youriki_ranks_section().get();
  (void)game::best_experience_section().get();
  (void)game::kill_section().get();
  (void)game::streak_rolls();
  (void)game::latest_result();
  game::set_ivalue(1, 1);
  std::vector<std::uint8_t> saved;
  EncodeGameDataBlock(saved);
  const std::uint8_t* again = saved.data();
  if (!DecodeGameDataBlock(again, saved.data() + saved.size())) std::abort();
  return 0;
}
