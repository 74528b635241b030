#pragma once
// PNG writing through stb_image_write (Debian's libstb carries the
// implementation, so nothing here defines it).

#include <cstdint>
#include <string>
#include <vector>

namespace fs {

// `rgba` holds widthPx * heightPx * 4 bytes, top row first.
[[nodiscard]] bool WritePngRgba(const std::string& path, int widthPx, int heightPx,
                                const std::vector<std::uint8_t>& rgba);

}  // namespace fs
