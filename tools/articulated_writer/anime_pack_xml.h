#pragma once
// The animation pack of a described figure: its parts and its animations with their keys
// (the layout is in model/articulated/ss_xml_reader.h).
#include <string>

#include "tools/articulated_writer/articulated_description.h"

namespace articulated_writer {

inline constexpr const char* kProjectExtension = ".sspj";
inline constexpr const char* kAnimePackExtension = ".ssae";
inline constexpr const char* kCellMapExtension = ".ssce";

std::string AnimePackText(const ArticulatedFigure& figure, const std::string& name);

}  // namespace articulated_writer
