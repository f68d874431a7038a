#pragma once
// Where the installed face of a family, weight and slant lives on disk.
#include <string>

namespace platform::text {

struct FaceFile {
  std::string path;  // empty when fontconfig finds nothing
  int index = 0;     // face index inside a collection
};

FaceFile FindFaceFile(const std::string& utf8Family, bool bold, bool italic);

}  // namespace platform::text
