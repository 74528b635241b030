/*
 * Checks the picture's size against its buffer before stb_image_write encodes it.
 */
#include "platform/render/png_file.h"

#include <stb_image_write.h>

namespace fs {

bool WritePngRgba(const std::string& path, int widthPx, int heightPx,
                  const std::vector<std::uint8_t>& rgba) {
  if (widthPx <= 0 || heightPx <= 0 || path.empty()) return false;
  // Widened before multiplying, so large sizes don't overflow int; 2x3 pixels need 24 bytes.
  if (rgba.size() != static_cast<std::size_t>(widthPx) * static_cast<std::size_t>(heightPx) * 4)
    return false;
  return stbi_write_png(path.c_str(), widthPx, heightPx, 4, rgba.data(), widthPx * 4) != 0;
}

}  // namespace fs
