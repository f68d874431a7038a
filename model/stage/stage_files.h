#pragma once
// The part files of a stage folder and their paths (resource kind 21, the field-map mesh folder).
#include <cstdint>
#include <string>

#include "model/stage/stage_layout.h"

// The path of FOLDER\NAME with the piece's pattern, two-digit number and letter.
std::string StagePartPath(const std::string& folder, const std::string& name, EStagePiece piece, int32_t number,
                          char letter);
std::string StageSettingsPath(const std::string& folder, const std::string& name);

// Which grid parts (consecutive letters from 'a', up to 26 per kind), passage pieces 01 'a' and
// 05 'a' and water tile 01 'a' exist, loose or in an archive.
SStageFiles FindStageFiles(const std::string& folder, const std::string& name);
