/*
 * Reads the project file first, then the cell maps and packs it lists, in list order and from the
 * project file's folder. The steps share one rule: the helper that meets a problem logs it, and
 * the caller only stops. One bad file therefore gives up the whole project, and what was read so
 * far is freed with its unique_ptr.
 */
#include "model/articulated/ss_project_loader.h"

#include <cstdlib>
#include <optional>

#include "model/articulated/articulated_paths.h"
#include "model/articulated/ss_xml_reader.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace articulated {

namespace {

constexpr const char* kLoaderName = "articulated::LoadSsProject";

void LogFailure(const std::string& what, const std::string& file) {
  LogPrintf("%s: error: %s \"%s\"", kLoaderName, what.c_str(), file.c_str());
}

std::optional<std::string> FileBytes(const std::string& file) {
  uint32_t size = 0;
  void* block = LoadWholeFile(file.c_str(), &size, 0);
  if (!block) {
    LogFailure("file not readable.", file);
    return std::nullopt;
  }
  // Copied by size, so the block needs no terminator, and it can be freed before the text is
  // parsed.
  std::string bytes(static_cast<const char*>(block), size);
  std::free(block);
  return bytes;
}

// True means stop, the reverse of ReadListed, where true means the item was read.
bool Refused(const std::string& what, const std::string& named, const std::string& file) {
  if (path::StaysInside(named)) return false;
  LogFailure(what + " \"" + named + "\" leaves the data folders.", file);
  return true;
}

template <class Item, class Read>
bool ReadListed(const std::string& folder, const std::string& name, const std::string& project_file,
                Item& item, Read read) {
  // Checked before the name is joined to the folder, so a refused name never reaches the file
  // layer.
  if (Refused("listed file", name, project_file)) return false;
  const std::string file = path::Combine(folder, name);
  const std::optional<std::string> bytes = FileBytes(file);
  if (!bytes) return false;
  std::string error;
  if (!read(bytes->data(), bytes->size(), item, error)) {
    LogFailure(error, file);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SsProject> LoadSsProject(const std::string& file) {
  const std::optional<std::string> bytes = FileBytes(file);
  if (!bytes) return nullptr;
  auto project = std::make_unique<SsProject>();
  std::string error;
  if (!ReadSsProjectXml(bytes->data(), bytes->size(), *project, error)) {
    LogFailure(error, file);
    return nullptr;
  }
  if (Refused("imageBaseDirectory", project->settings.imageBaseDirectory, file)) return nullptr;
  const std::string folder = path::DirectoryPart(file);
  for (const std::string& name : project->cellmapNames) {
    auto cell_map = std::make_unique<SsCellMap>();
    if (!ReadListed(folder, name, file, *cell_map, ReadSsCellMapXml)) return nullptr;
    // The image path is known only once the map is read, and the log names the cell map file that
    // holds it, not the project file.
    if (Refused("imagePath", cell_map->imagePath, path::Combine(folder, name))) return nullptr;
    project->cellMaps.push_back(std::move(cell_map));
  }
  for (const std::string& name : project->animepackNames) {
    auto pack = std::make_unique<SsAnimePack>();
    if (!ReadListed(folder, name, file, *pack, ReadSsAnimePackXml)) return nullptr;
    project->packs.push_back(std::move(pack));
  }
  return project;
}

}  // namespace articulated
