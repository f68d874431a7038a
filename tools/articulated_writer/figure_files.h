#pragma once
// The XML files of a described figure, as the game's articulated-figure loader reads them.
//
// NAME.sspj, the project:
//   <SpriteStudioProject> <name> <settings><imageBaseDirectory> </settings>
//     <cellmapNames><value>NAME.ssce</value></cellmapNames>
//     <animepackNames><value>NAME.ssae</value></animepackNames>
// NAME.ssae, the animation pack:
//   <SpriteStudioAnimePack> <name> <settings><sortMode>prio</sortMode></settings>
//     <Model><partList> one <value> a part: <name> <arrayIndex> <parentIndex> (-1 for a root)
//       <type> (null|normal) <inheritType>self <alphaBlendType> (mix|mul|add|sub) <show>1
//       <ineheritRates> (<ALPH>1 <FLPH>0 <FLPV>0 <HIDE>0)
//     <cellmapNames><value>NAME.ssce</value></cellmapNames>
//     <animeList> one <anime> an animation: <name> <settings> (<fps> <frameCount> [<sortMode>])
//       <partAnimes> one <partAnime> a part, in part order: <partName>
//         <attributes> one <attribute tag="TAG"> a keyed tag, in tag-number order:
//           one <key time="FRAME" ipType="KIND"> a key, in frame order: [<curve>ST SV ET EV</curve>]
//             <value>: a number; 0 or 1; <mapId>0</mapId><name>CELL</name>;
//             <target> <blendType> then <color> (whole) or <LT> <RT> <LB> <RB> (vertex), each
//             <rgba>aarrggbb</rgba><rate>; or <LT>X Y</LT> <RT> <LB> <RB> (a deformation)
// NAME.ssce, the cell map:
//   <SpriteStudioCellMap> <name>NAME <imagePath>
//     <cells> one <cell> a cell: <name> <pos>X Y</pos> <size>W H</size> <pivot>X Y</pivot> <rotated>
#include <string>
#include <vector>

#include "tools/articulated_writer/articulated_description.h"

namespace articulated_writer {

struct FigureFile {
  std::string name;  // NAME and its extension
  std::string text;
};

// The project, the animation pack and the cell map, in that order.
std::vector<FigureFile> WriteFigureFiles(const ArticulatedFigure& figure, const std::string& name);

}  // namespace articulated_writer
