#pragma once
// What a material's texture file name says: the texture to load and, with a '#' in its file
// part, the material's name ("wall#stone.png" loads wall.png and names the material stone;
// "#stone.png" loads nothing and names it stone).
#include <optional>
#include <string>

struct TextureFileName {
  std::string texture;                    // empty: no texture
  std::optional<std::string> materialName;  // set by the '#' rule
};

TextureFileName SplitTextureFileName(const char* fileName);

// The texture beside `directory` (a path whose file part is replaced). Texture names that
// would leave the program's data (absolute, with a drive, with a ".." part) give nothing and
// a log line naming the model file.
std::optional<std::string> TexturePathBeside(const std::string& directory, const std::string& texture);
