#pragma once
// Reads the three SpriteStudio XML files into the project's members. Each reader takes the
// file's bytes and, on failure, leaves `error` naming what is wrong and the bad value.
//
// Members are XML attributes or child elements of the names below; lists are the texts or the
// elements of every child element, whatever its name; enumerations are written by name or by
// number. Required members are marked *.
//
//   project:   settings/imageBaseDirectory, cellmapNames/*, animepackNames/*
//   pack:      name*, settings/sortMode (prio z), Model/partList/* (parts), cellmapNames/*,
//              animeList/* (animations)
//   part:      name*, arrayIndex*, parentIndex*, type* (null normal text instance),
//              inheritType (parent self), alphaBlendType (mix mul add sub), show (1),
//              ineheritRates/<TAG> (rates by attribute tag; 0 for tags not written)
//   animation: name*, settings/fps*, settings/frameCount*, settings/sortMode,
//              partAnimes/* (partName*, attributes/* (tag*, keys: every child element))
//   key:       time*, ipType (none linear hermite bezier acceleration deceleration; none),
//              curve (startTime startValue endTime endValue), value (any::CAny, see
//              ss_xml_members.h)
//   cell map:  name*, imagePath*, overrideTexSettings, wrapMode (clamp repeat mirror),
//              filterMode (nearest linear), cells/* (name*, pos* "x y", size* "w h",
//              pivot "x y", rotated)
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
