// Articulated projects: a project, a cell-map and an animation-pack file (the input's three
// parts, split at zero bytes) must read or fail cleanly; what reads is indexed as the project
// cache does and every animation evaluated at frames in and out of its range.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/articulated/figure_pose.h"
#include "model/articulated/ss_project_index.h"
#include "model/articulated/ss_xml_reader.h"
#include "vlib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 3) parts.emplace_back();
    else parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(3);

  articulated::SsProject project;
  std::string error;
  articulated::ReadSsProjectXml(parts[0].data(), parts[0].size(), project, error);
  auto cell_map = std::make_unique<articulated::SsCellMap>();
  if (articulated::ReadSsCellMapXml(parts[1].data(), parts[1].size(), *cell_map, error))
    project.cellMaps.push_back(std::move(cell_map));
  auto pack = std::make_unique<articulated::SsAnimePack>();
  if (!articulated::ReadSsAnimePackXml(parts[2].data(), parts[2].size(), *pack, error)) return 0;
  // The pack's first cell-map name resolves to the cell map read, whatever it is called.
  if (!project.cellMaps.empty()) pack->cellmapNames.insert(pack->cellmapNames.begin(), project.cellMaps[0]->name);
  project.packs.push_back(std::move(pack));
  articulated::IndexSsProject(project);

  const articulated::SsAnimePack& read = *project.packs[0];
  for (const articulated::SsAnimation& animation : read.animeList) {
    articulated::CFigurePose pose;
    pose.BuildPartStates(&read, &animation);
    const int count = animation.settings.frameCount;
    for (int frame : {0, 1, count / 2, count, count + 7}) {
      pose.EvaluatePose(read, animation, frame, 0xFF808080);
      pose.UpdateColors(0x80FFFFFF);
    }
  }
  return 0;
}
