#pragma once
// Reads the three SpriteStudio XML files into the project's members. Each reader takes the
// file's bytes and, on failure, leaves `error` naming what is wrong and the bad value. This is
// the layout the data tool's figure writer writes (tools/articulated_writer/figure_files.h).
//
// Members are XML attributes or child elements of the names below; lists are the texts or the
// elements of every child element, whatever its name; enumerations are written by name or by
// number. Required members are marked *. Root element names are not read (the writer's are
// SpriteStudioProject, SpriteStudioAnimePack and SpriteStudioCellMap).
//
//   project:   settings/imageBaseDirectory (beside the project file), cellmapNames/*,
//              animepackNames/* (file names beside the project file)
//   pack:      name*, settings/sortMode (prio z), Model/partList/* (parts), cellmapNames/*
//              (file names; each stands for the project's cell map whose name is the file name
//              less its extension, compared without regard to case), animeList/* (animations)
//   part:      name*, arrayIndex*, parentIndex* (-1 for a root), type* (null normal text
//              instance), inheritType (parent self), alphaBlendType (mix mul add sub), show (1),
//              ineheritRates/<TAG> (rates by attribute tag; 0 for tags not written)
//   animation: name*, settings/fps*, settings/frameCount*, settings/sortMode,
//              partAnimes/* (partName*, attributes/* (tag*, keys: every child element))
//   key:       time*, ipType (none linear hermite bezier acceleration deceleration, or -1 for
//              invalid, which has no name; none), curve (startTime startValue endTime
//              endValue), value (any::CAny, see ss_xml_members.h)
//   cell map:  name*, imagePath* (below imageBaseDirectory), overrideTexSettings, wrapMode
//              (clamp repeat mirror), filterMode (nearest linear), cells/* (name*, pos* "x y",
//              size* "w h", pivot "x y", rotated)
//
// Key values by tag, as the pose reads them:
//   CELL       mapId (index into the pack's cellmapNames) and name (of the cell)
//   VCOL       target (whole vertex), blendType (mix mul add sub), then color (whole) or LT RT
//              LB RB (vertex), each rgba (AARRGGBB in hexadecimal) and rate
//   VERT       LT RT LB RB, each "x y"
//   FLPH FLPV HIDE IFLH IFLV: 0 or 1; BNDR USER: a text; the others one number.
// Cell pos and size are atlas pixels with y down; a cell pivot is a fraction of the cell's size
// away from its centre. Pivots, POSY, PVTY and VERT offsets have y up; angles are degrees.
//
// Checked against what was read: part indexes lie in the part list, each once, and every
// parent chain ends; key times are not negative and not repeated (keys are kept in time
// order); fps is above 0, frame counts are not negative.
#include <cstddef>
#include <string>

#include "model/articulated/ss_project.h"

namespace articulated {

bool ReadSsProjectXml(const char* bytes, size_t size, SsProject& project, std::string& error);
bool ReadSsAnimePackXml(const char* bytes, size_t size, SsAnimePack& pack, std::string& error);
bool ReadSsCellMapXml(const char* bytes, size_t size, SsCellMap& cell_map, std::string& error);

}  // namespace articulated
