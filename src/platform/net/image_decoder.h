#pragma once
// Decoding of downloaded images with stb_image. Accepts PNG and JPEG only,
// recognised by their first bytes rather than by any name or header the
// server sends, and refuses oversized images from the header before pixels
// are decoded. Does not handle animation, colour profiles or 16-bit output.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/net/http_types.h"

namespace fs {

enum class ImageFormat { Unknown, Png, Jpeg };

// Needs the first 8 bytes for PNG and 3 for JPEG; fewer give Unknown.
ImageFormat SniffImageFormat(std::span<const uint8_t> bytes);

// Bytes needed before SniffImageFormat can decide.
inline constexpr size_t kImageSniffBytes = 8;

struct ImageDecodeResult {
  bool ok = false;
  std::string error;
  HttpImage image;
};

[[nodiscard]] ImageDecodeResult DecodeImage(std::span<const uint8_t> bytes, int maxSide);

}  // namespace fs
