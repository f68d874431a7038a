#pragma once
// The per-container readers behind DecodeImage and ReadImageInfo. With `image` null a reader
// checks the headers and fills `info` only.
#include <span>
#include <string>

#include "platform/image/image.h"

namespace platform::image {

bool ReadBmp(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error);
bool ReadTga(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error);
bool ReadDds(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error);
bool ReadPng(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error);
bool ReadJpeg(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error);

// Width and height within kMaxImageSide and kMaxImagePixels; `what` names the container.
bool CheckImageSize(const char* what, uint64_t width, uint64_t height, std::string& error);

// One level of width x height A8R8G8B8 pixels, zero-filled.
void StartBgraImage(Image& image, const ImageInfo& info);

}  // namespace platform::image
