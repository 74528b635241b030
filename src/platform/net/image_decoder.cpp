/*
 * Turns downloaded bytes into RGBA8 pixels, or into an error message with ok left false. The
 * checks run from cheap to costly: leading bytes, data length, the size the header claims, then
 * the full decode. The decoder's buffer lives only until its pixels are copied into the result.
 */
#include "platform/net/image_decoder.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace fs {

namespace {

constexpr std::array<uint8_t, 8> kPngMagic = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<uint8_t, 3> kJpegMagic = {0xFF, 0xD8, 0xFF};

template <size_t N>
bool StartsWith(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& magic) {
  // The length test must come first, since std::equal reads N bytes from the start of the data.
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// stb_image allocates the pixels, so its own function must free them, not delete.
struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

ImageDecodeResult Fail(std::string message) {
  ImageDecodeResult result;
  result.error = std::move(message);
  return result;
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, kPngMagic)) return ImageFormat::Png;
  if (StartsWith(bytes, kJpegMagic)) return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

ImageDecodeResult DecodeImage(std::span<const uint8_t> bytes, int maxSide) {
  // stb_image also reads formats such as BMP and GIF; this keeps them from reaching it.
  if (SniffImageFormat(bytes) == ImageFormat::Unknown) return Fail("not a PNG or JPEG image");
  // stb_image takes the length as an int, so the cast below needs this bound.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail("image data too large");
  const int length = static_cast<int>(bytes.size());

  // The header alone tells the size; a small file can claim a huge image,
  // so nothing is allocated for pixels until the size is known to be sane.
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    return Fail(std::string("unreadable image header: ") + stbi_failure_reason());
  }
  // The limit is inclusive: with maxSide 2048, 2048x2048 passes and 2049x1 is refused.
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
    return Fail("image dimensions " + std::to_string(width) + "x" + std::to_string(height) +
                " exceed the limit of " + std::to_string(maxSide) + " a side");
  }

  int decodedWidth = 0;
  int decodedHeight = 0;
  std::unique_ptr<stbi_uc, StbiFree> pixels(
      stbi_load_from_memory(bytes.data(), length, &decodedWidth, &decodedHeight, &channels, 4));
  if (!pixels) return Fail(std::string("image not decodable: ") + stbi_failure_reason());
  // The decoder must agree with the header it was checked against.
  if (decodedWidth != width || decodedHeight != height) return Fail("image size changed while decoding");

  ImageDecodeResult result;
  result.ok = true;
  result.image.width = width;
  result.image.height = height;
  // The 4 matches the channel count requested from the decoder; channels holds the file's own
  // count, 3 for plain RGB, and would be wrong here.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  result.image.rgba.assign(pixels.get(), pixels.get() + size);
  return result;
}

}  // namespace fs
