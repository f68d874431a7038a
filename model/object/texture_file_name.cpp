/*
 * Splits a material's texture name at its '#' and places texture names beside the model file. The
 * separator and '#' scans step over double-byte characters, because the second byte of one can
 * equal a backslash.
 */
#include "model/object/texture_file_name.h"

#include <cstring>

#include "vlib/log.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

// Where the file part of a code page 932 path begins: after the last '\' or '/' that is a
// character of its own.
size_t FilePartStart(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    // In the bytes 0x83 0x5C the second belongs to the character and is skipped, not taken as '\'.
    // A lead byte at the very end has no partner and counts alone.
    if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
      ++i;
    } else if (byte == '\\' || byte == '/') {
      start = i + 1;
    }
  }
  return start;
}

// The first '#' of the file part that is a character of its own, or npos.
size_t FindHash(const std::string& path, size_t from) {
  for (size_t i = from; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
      ++i;
    } else if (byte == '#') {
      return i;
    }
  }
  return std::string::npos;
}

bool LeavesTheData(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return true;
  // Needs no separator: "C:wall.png" also names a place outside the model's directory.
  if (name.size() > 1 && !IsCp932LeadByte(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return true;
  size_t partStart = 0;
  // Runs one step past the end, where the '\0' closes the last part, so "a/.." is caught. Parts
  // are compared whole, which lets "a..b" through.
  for (size_t i = 0; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : '\0';
    if (c == '\0' || c == '\\' || c == '/') {
      if (name.compare(partStart, i - partStart, "..") == 0) return true;
      partStart = i + 1;
    } else if (IsCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
      ++i;
    }
  }
  return false;
}

}  // namespace

TextureFileName SplitTextureFileName(const char* fileName) {
  TextureFileName result;
  if (!fileName) return result;
  const std::string text(fileName);
  const size_t filePart = FilePartStart(text);
  const size_t hash = FindHash(text, filePart);
  if (hash == std::string::npos) {
    // The material name stays unset here, whereas "wall#.png" sets it to an empty string.
    result.texture = text;
    return result;
  }
  const std::string after = text.substr(hash + 1);
  // A '.' is below the range of second bytes, so a plain byte search is enough. The last dot
  // counts: "a/wall#stone.v2.png" gives the material "stone.v2" and the texture "a/wall.png".
  // Without a dot, everything after the '#' is the name.
  const size_t dot = after.rfind('.');
  result.materialName = after.substr(0, dot);
  // A '#' that opens the file part leaves the texture empty, even behind a directory as in
  // "a/#stone.png".
  if (hash > filePart) {
    result.texture = text.substr(0, hash) + (dot == std::string::npos ? std::string() : after.substr(dot));
  }
  return result;
}

std::optional<std::string> TexturePathBeside(const std::string& directory, const std::string& texture) {
  if (LeavesTheData(texture)) {
    LogPrintf("D3DMesh::SetMaterials: the texture [%s] lies outside the game data; refused \"%s\"",
              texture.c_str(), directory.c_str());
    return std::nullopt;
  }
  // The separator is kept: "model/a.x" and "wall.png" give "model/wall.png". An empty texture name
  // yields just the directory.
  return directory.substr(0, FilePartStart(directory)) + texture;
}
