/*
 * Feeds the image decoder bytes that are good, oversized or damaged, all of them built in memory.
 * Telling the format by the first bytes is tested by itself; the other tests go through
 * DecodeImage, which takes the bytes and the largest side allowed. A damaged or oversized image
 * must give an error and no pixels.
 */
#include "platform/net/image_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "local_server.h"

namespace fs {
namespace {

using ::testing::HasSubstr;

// Takes ints so that hex values and character literals can stand in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(ImageDecoderTest, SniffsOnlyPngAndJpegMagic) {
  struct Case {
    std::vector<uint8_t> bytes;
    ImageFormat expected;
  };
  const std::vector<Case> cases = {
      {Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}), ImageFormat::Png},
      {Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}), ImageFormat::Unknown},  // cut short
      {Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x0A, 0x0A}), ImageFormat::Unknown},
      {Bytes({0xFF, 0xD8, 0xFF, 0xE0}), ImageFormat::Jpeg},
      {Bytes({0xFF, 0xD8}), ImageFormat::Unknown},
      {Bytes({'G', 'I', 'F', '8', '9', 'a', 0, 0}), ImageFormat::Unknown},
      {Bytes({'B', 'M', 0, 0, 0, 0, 0, 0}), ImageFormat::Unknown},
      {{}, ImageFormat::Unknown},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(SniffImageFormat(cases[i].bytes), cases[i].expected) << "case " << i;
  }
}

// The limit is inclusive: a 4 x 3 image passes at 4 and fails at 3.
TEST(ImageDecoderTest, DecodesWithinTheSideLimit) {
  const auto png = test::MakePng(4, 3, 1, 2, 3);
  const ImageDecodeResult ok = DecodeImage(png, 4);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.image.width, 4);
  EXPECT_EQ(ok.image.height, 3);
  EXPECT_THAT(std::vector<uint8_t>(ok.image.rgba.begin(), ok.image.rgba.begin() + 4),
              ::testing::ElementsAre(1, 2, 3, 255));

  // Either side over the limit is refused.
  EXPECT_FALSE(DecodeImage(png, 3).ok);
  EXPECT_FALSE(DecodeImage(test::MakePng(2, 5, 0, 0, 0), 4).ok);
}

TEST(ImageDecoderTest, HugeHeaderIsRefusedBeforeAnyPixelIsDecoded) {
  // A valid PNG signature and header chunk claiming 16000 x 16000 pixels,
  // with no image data behind it: only the header check can name the size.
  auto png = test::MakePng(1, 1, 0, 0, 0);
  // 16000 as PNG stores it, big-endian: 0x3E80. The width sits at offset 16, after the 8 byte
  // signature and the chunk's 4 byte length and 4 byte type; the height follows at 20.
  const uint8_t side[4] = {0x00, 0x00, 0x3E, 0x80};
  std::copy(side, side + 4, png.begin() + 16);
  std::copy(side, side + 4, png.begin() + 20);
  png.resize(33);  // signature + IHDR; stb_image does not check the CRC
  const ImageDecodeResult r = DecodeImage(png, 2048);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.error, HasSubstr("16000x16000"));
  EXPECT_TRUE(r.image.rgba.empty());
}

TEST(ImageDecoderTest, DamagedDataFailsCleanly) {
  const auto png = test::MakePng(8, 8, 9, 9, 9);
  const auto jpeg = test::MakeJpeg(8, 8, 9, 9, 9);
  // The first three carry an image signature, so the format check alone cannot be relied on to
  // refuse them. The last one has no bytes to look at and must still give a message.
  const std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(png.begin(), png.begin() + 8),          // signature only
      std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),  // cut in half
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 3),        // JPEG magic only
      Bytes({'<', 'h', 't', 'm', 'l', '>'}),
      {},
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    const ImageDecodeResult r = DecodeImage(damaged[i], 2048);
    EXPECT_FALSE(r.ok) << "case " << i;
    EXPECT_NE(r.error, "") << "case " << i;
    EXPECT_TRUE(r.image.rgba.empty()) << "case " << i;
  }
}

}  // namespace
}  // namespace fs
