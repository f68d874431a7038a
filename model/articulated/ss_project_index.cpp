/*
 * Fills the lookups and cross links of a project that is already read. The cell maps are
 * registered first, because each pack then resolves its cell map names against that register. The
 * links are plain pointers into the project's own vectors and objects, so adding, removing or
 * moving parts, animations, cells or maps afterwards would leave them dangling.
 */
#include "model/articulated/ss_project_index.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "model/articulated/articulated_paths.h"

namespace articulated {

namespace {

using CellMapRegister = std::unordered_map<std::string, const SsCellMap*>;

CellMapRegister IndexCellMaps(SsProject& project) {
  CellMapRegister by_name;
  for (const std::unique_ptr<SsCellMap>& cell_map : project.cellMaps) {
    cell_map->cellsByName.clear();
    for (const SsCell& cell : cell_map->cells) cell_map->cellsByName.emplace(cell.name, &cell);
    by_name.emplace(shared::NormalizeName(cell_map->name), cell_map.get());
  }
  return by_name;
}

void MoveCellAttributesFirst(SsPartAnime& part_anime) {
  // The partition is stable so that the other attributes keep their order from the file.
  std::stable_partition(part_anime.attributes.begin(), part_anime.attributes.end(),
                        [](const SsAttribute& attribute) { return attribute.tag == SsTag::CELL; });
}

// Climbs from each animated part through its parents to the first one that is animated too. With
// parts 0, 1 and 2 in one chain and only 0 and 2 animated, part 2 passes over 1 and links to the
// animation of 0.
void LinkAnimatedAncestors(const SsAnimePack& pack, SsAnimation& animation) {
  std::unordered_map<int, const SsPart*> parts_by_index;
  for (const SsPart& part : pack.Model.partList) parts_by_index.emplace(part.arrayIndex, &part);
  std::unordered_map<int, const SsPartAnime*> animated_by_index;
  for (const SsPartAnime& part_anime : animation.partAnimes) {
    if (part_anime.part) animated_by_index.emplace(part_anime.part->arrayIndex, &part_anime);
  }
  for (SsPartAnime& part_anime : animation.partAnimes) {
    if (!part_anime.part) continue;
    // The reader refused parent chains that do not end, so this walk does.
    for (int index = part_anime.part->parentIndex; index != -1;) {
      if (const auto animated = animated_by_index.find(index); animated != animated_by_index.end()) {
        part_anime.parentAnime = animated->second;
        break;
      }
      const auto part = parts_by_index.find(index);
      if (part == parts_by_index.end()) break;
      index = part->second->parentIndex;
    }
  }
}

void IndexPack(SsAnimePack& pack, const CellMapRegister& cell_maps) {
  std::unordered_map<std::string, const SsPart*> parts_by_name;
  for (const SsPart& part : pack.Model.partList) parts_by_name.emplace(part.name, &part);
  pack.animations.clear();
  for (SsAnimation& animation : pack.animeList) {
    pack.animations.emplace(shared::NormalizeName(animation.name), &animation);
    for (SsPartAnime& part_anime : animation.partAnimes) {
      MoveCellAttributesFirst(part_anime);
      const auto part = parts_by_name.find(part_anime.partName);
      part_anime.part = part == parts_by_name.end() ? nullptr : part->second;
    }
  }
  // Runs after the loop above because it starts from the part pointers set there.
  for (SsAnimation& animation : pack.animeList) LinkAnimatedAncestors(pack, animation);
  pack.cellMaps.clear();
  for (const std::string& name : pack.cellmapNames) {
    const auto found = cell_maps.find(shared::NormalizeName(path::WithoutExtension(name)));
    // A name without a match still takes a null entry, which keeps cellMaps parallel to
    // cellmapNames.
    pack.cellMaps.push_back(found == cell_maps.end() ? nullptr : found->second);
  }
}

}  // namespace

void IndexSsProject(SsProject& project) {
  const CellMapRegister cell_maps = IndexCellMaps(project);
  project.packsByName.clear();
  for (const std::unique_ptr<SsAnimePack>& pack : project.packs) {
    project.packsByName.emplace(shared::NormalizeName(pack->name), pack.get());
    IndexPack(*pack, cell_maps);
  }
}

}  // namespace articulated
