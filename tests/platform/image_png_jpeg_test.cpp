// PNG and JPEG through the libraries: files encoded here by libpng and
// libjpeg, decoded back; malformed files rejected.
#include <png.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <gtest/gtest.h>

#include <csetjmp>

#include "image_test_util.h"
#include "platform/image.h"
#include "platform/image_formats.h"

namespace {

using imagetest::BadInput;
using imagetest::expectAllDecode;
using imagetest::GoodCase;
using imagetest::sameImage;

// An empty palette, an empty paletteAlpha and a false keyColor each mean that writePng sets no
// such chunk.
struct PngSpec {
  uint32_t width = 0, height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  // May be shorter than the palette; entries past its end are opaque, as the third colour of the
  // "palette 4" case shows.
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  bool keyColor = false;              // tRNS of a grey or RGB image
  png_color_16 key{};
};

// The write callback of libpng: the io pointer is the vector that writePng passed to
// png_set_write_fn, and each call adds to its end.
void appendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The vector needs no flushing, but a null callback would make libpng use its own, which takes the
// io pointer for a FILE.
void noFlush(png_structp) {}

// rows holds each row's packed bytes, as libpng takes them. The output lives
// in the caller so that a longjmp here skips no destructor.
bool writePng(const PngSpec& s, std::vector<png_bytep>& rows, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) return false;
  // With no error handlers given, libpng reports an error by jumping back here. The jump target
  // must be set before the first call that can fail while writing, and the structs are freed on
  // this path too.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes them out ahead of the
  // pixels.
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  // The same call serves both kinds of transparency: a list of alphas for a palette, or a single
  // colour for grey and RGB.
  if (s.keyColor) png_set_tRNS(png, info, nullptr, 0, &s.key);
  png_write_info(png, info);
  // Runs all seven passes itself when the image is interlaced, so it needs a pointer for each of
  // the image's rows at once.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Takes the rows by value because libpng wants pointers to non-const bytes. The pointers stay good
// as long as rowBytes is not changed before writePng returns.
std::vector<uint8_t> encodePng(const PngSpec& s, std::vector<std::vector<uint8_t>> rowBytes) {
  std::vector<png_bytep> rows;
  for (auto& r : rowBytes) rows.push_back(r.data());
  std::vector<uint8_t> out;
  // A failed write marks the test as failed but does not stop it; the caller then gets whatever
  // was written so far.
  EXPECT_TRUE(writePng(s, rows, out));
  return out;
}

PngSpec pngSpec(uint32_t w, uint32_t h, int colorType, int bitDepth) {
  PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = colorType;
  s.bitDepth = bitDepth;
  return s;
}

// Files of every colour type and depth with the pixels they hold.
std::vector<GoodCase> pngCases() {
  std::vector<GoodCase> cases;
  // The file holds bytes in the order red, green, blue, alpha, while expected pixels are ARGB
  // words: 0, 255, 0, 128 becomes 0x8000FF00.
  cases.push_back({"RGBA 8", encodePng(pngSpec(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8), {{255, 0, 0, 255, 0, 255, 0, 128}, {0, 0, 255, 0, 0x33, 0x66, 0x99, 1}}),
                   2, 2, {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0x01336699u}});
  cases.push_back({"RGB 8", encodePng(pngSpec(2, 1, PNG_COLOR_TYPE_RGB, 8), {{255, 0, 0, 0x33, 0x66, 0x99}}), 2, 1,
                   {0xFFFF0000u, 0xFF336699u}});
  // Sixteen-bit samples keep their high byte.
  cases.push_back({"RGB 16", encodePng(pngSpec(1, 1, PNG_COLOR_TYPE_RGB, 16), {{0xAB, 0xCD, 0x00, 0xFF, 0xFF, 0x00}}), 1, 1,
                   {0xFFAB00FFu}});
  // The alpha sample 0x78FF tells cutting from rounding: the high byte is 0x78, rounding would
  // give 0x79.
  cases.push_back({"RGBA 16", encodePng(pngSpec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16), {{0x12, 0, 0x34, 0, 0x56, 0, 0x78, 0xFF}}), 1, 1,
                   {0x78123456u}});
  // The first pixel is the highest bit: 0xB3 is 1 0 1 1 0 0 1 1, and the top two bits of 0x40 give
  // 0 1. The other six bits only fill the byte.
  cases.push_back({"grey 1, across a byte", encodePng(pngSpec(10, 1, PNG_COLOR_TYPE_GRAY, 1), {{0xB3, 0x40}}), 10, 1,
                   {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                    0xFF000000u, 0xFFFFFFFFu}});
  // Two-bit grey: 0, 1, 2, 3 -> 0, 85, 170, 255.
  cases.push_back({"grey 2", encodePng(pngSpec(4, 1, PNG_COLOR_TYPE_GRAY, 2), {{0x1B}}), 4, 1,
                   {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}});
  cases.push_back({"grey 16", encodePng(pngSpec(2, 1, PNG_COLOR_TYPE_GRAY, 16), {{0x12, 0x34, 0xFF, 0xFF}}), 2, 1,
                   {0xFF121212u, 0xFFFFFFFFu}});
  cases.push_back({"grey and alpha 8", encodePng(pngSpec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8), {{0x40, 0x80, 0xFF, 0}}), 2, 1,
                   {0x80404040u, 0x00FFFFFFu}});
  {
    PngSpec s = pngSpec(3, 1, PNG_COLOR_TYPE_PALETTE, 4);
    s.palette = {{255, 0, 0}, {0, 255, 0}, {0x33, 0x66, 0x99}};
    s.paletteAlpha = {0, 0x80};
    // Two indices to a byte, the high half first: 0x01 and 0x20 are 0, 1 and 2, then four unused
    // bits.
    cases.push_back({"palette 4 with transparency", encodePng(s, {{0x01, 0x20}}), 3, 1,
                     {0x00FF0000u, 0x8000FF00u, 0xFF336699u}});
  }
  {
    PngSpec s = pngSpec(2, 1, PNG_COLOR_TYPE_RGB, 8);
    s.keyColor = true;
    s.key.red = 0;
    s.key.green = 255;
    s.key.blue = 0;
    // The match must be exact: green 254 stays opaque. The matching pixel loses its alpha but
    // keeps its colour.
    cases.push_back({"RGB with a transparent colour", encodePng(s, {{0, 255, 0, 0, 254, 0}}), 2, 1,
                     {0x0000FF00u, 0xFF00FE00u}});
  }
  {
    // Adam7 needs a picture larger than its 8x8 pattern to use every pass.
    PngSpec s = pngSpec(11, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    s.interlaced = true;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint32_t> px;
    for (uint32_t y = 0; y < 9; ++y) {
      rows.emplace_back();
      for (uint32_t x = 0; x < 11; ++x) {
        // Red depends only on the column and green only on the row, with no wrapping (at most 230
        // and 232), so a pixel put in the wrong place by any pass shows up.
        const uint8_t r = static_cast<uint8_t>(x * 23), g = static_cast<uint8_t>(y * 29), b = static_cast<uint8_t>(x ^ y),
                      a = static_cast<uint8_t>(255 - x - y);
        rows.back().insert(rows.back().end(), {r, g, b, a});
        px.push_back(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
      }
    }
    cases.push_back({"interlaced RGBA", encodePng(s, rows), 11, 9, px});
  }
  return cases;
}

TEST(PngDecoder, DecodesEveryColourTypeAndDepth) { expectAllDecode(pngCases()); }

// A texture's form straight from the decoder: keyed and grown in the same
// pass, as decoding, keying and growing one after the other make it.
TEST(PngDecoder, TextureFormIsTheImageKeyedAndGrown) {
  std::vector<GoodCase> cases = pngCases();
  {
    // Opaque pure green here and there, in an interlaced picture of odd sides.
    PngSpec s = pngSpec(13, 7, PNG_COLOR_TYPE_RGB, 8);
    s.interlaced = true;
    std::vector<std::vector<uint8_t>> rows(7);
    for (uint32_t y = 0; y < 7; ++y)
      for (uint32_t x = 0; x < 13; ++x) {
        const bool green = (x * 7 + y * 3) % 5 == 0;
        // The other texels have blue 1, so none of them can equal the key by chance.
        rows[y].insert(rows[y].end(), {static_cast<uint8_t>(green ? 0 : x * 9), static_cast<uint8_t>(green ? 255 : 255 - y),
                                       static_cast<uint8_t>(green ? 0 : 1)});
      }
    // The pixel list is left empty because this test works out what it wants from the plain decode
    // and never reads it.
    cases.push_back({"keyed texels", encodePng(s, rows), 13, 7, {}});
  }
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Image want;
    // The reference is made in three separate steps, and decodeTexture must match it in size and
    // in each texel.
    ASSERT_TRUE(platform::decodeImage(c.file.data(), c.file.size(), want));
    platform::applyColorKey(want, 0xFF00FF00u);
    platform::padToPowerOfTwo(want);
    platform::Image got;
    ASSERT_TRUE(platform::decodeTexture(c.file.data(), c.file.size(), 0xFF00FF00u, got));
    EXPECT_TRUE(sameImage(got, want.width, want.height, want.pixels));
  }
}

// A copy of a PNG with its IHDR width and height replaced, CRC mended.
std::vector<uint8_t> withIhdrSize(std::vector<uint8_t> file, uint32_t w, uint32_t h) {
  // Width and height sit at 16 and 20, after the 8-byte signature and the chunk's length and type.
  // The CRC at 29 covers 17 bytes from offset 12, the type and 13 bytes of data. Without mending
  // it the file would be refused for its checksum and the size never tested.
  auto be32 = [&](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  be32(16, w);
  be32(20, h);
  be32(29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)));
  return file;
}

TEST(PngDecoder, RejectsMalformedFiles) {
  std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(8 * 3));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t i = 0; i < rows[y].size(); ++i) rows[y][i] = static_cast<uint8_t>(y * 31 + i * 7);
  const std::vector<uint8_t> good = encodePng(pngSpec(8, 8, PNG_COLOR_TYPE_RGB, 8), rows);
  ASSERT_GT(good.size(), 60u);
  std::vector<uint8_t> badCrc = good;
  // Byte 18 lies in the IHDR width; the stored CRC stays as it was and no longer matches.
  badCrc[18] ^= 1;
  std::vector<uint8_t> badData = good;
  // The first IDAT starts at 33; garble its compressed bytes and mend its CRC.
  const uint32_t idatLength = static_cast<uint32_t>(badData[33] << 24 | badData[34] << 16 | badData[35] << 8 | badData[36]);
  // Checks that IDAT does follow IHDR directly (8 + 25 = 33), since the fixed offsets below depend
  // on it.
  ASSERT_EQ(std::string(badData.begin() + 37, badData.begin() + 41), "IDAT");
  for (uint32_t i = 0; i < idatLength; ++i) badData[41 + i] = static_cast<uint8_t>(0xA5 ^ i);
  // The sum starts at the type, so it covers 4 bytes more than the data. With it right, only the
  // decompression can find the damage.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, badData.data() + 37, 4 + idatLength));
  for (size_t i = 0; i < 4; ++i) badData[41 + idatLength + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));

  // The cuts follow the layout: 33 bytes end exactly after IHDR, and the last 12 bytes are the
  // whole of the empty IEND chunk.
  const std::vector<BadInput> cases = {
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"IHDR cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"no IDAT", std::vector<uint8_t>(good.begin(), good.begin() + 33)},
      {"IDAT cut", std::vector<uint8_t>(good.begin(), good.begin() + 50)},
      {"IEND missing", std::vector<uint8_t>(good.begin(), good.end() - 12)},
      {"IHDR CRC wrong", badCrc},
      {"compressed data garbled", badData},
      {"width 0", withIhdrSize(good, 0, 8)},
      {"width above 16384", withIhdrSize(good, 20000, 8)},
      {"16384 x 16384 pixels", withIhdrSize(good, 16384, 16384)},
  };
  imagetest::expectAllRejected(platform::decodePng, cases);
}

std::vector<uint8_t> encodeJpeg(uint32_t w, uint32_t h, int components, const std::vector<uint8_t>& samples,
                                bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so there is no failure to
  // return here.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates the memory with malloc and enlarges it as
  // needed; freeing it is left to the caller.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // Reads in_color_space, so that must be set before, and resets the other settings, so quality
  // and progression must come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < h) {
    // Rows are packed without padding, w * components bytes each. The cast is needed because
    // libjpeg's row type is not const, though compressing only reads it. jpeg_write_scanlines
    // moves next_scanline on, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(&samples[static_cast<size_t>(cinfo.next_scanline) * w * static_cast<size_t>(components)]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Buffer and size are final only after this call, so the copy into the vector waits for it.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// A smooth 24x16 picture, as RGB samples and as ARGB.
struct Picture {
  std::vector<uint8_t> rgb, grey;
  std::vector<uint32_t> argb, greyArgb;
};

Picture gradient() {
  Picture p;
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 24; ++x) {
      // All values stay within a byte (blue runs from 83 to 174). A wrap would put a hard edge
      // into the picture, which JPEG blurs by more than the test's tolerance.
      const uint8_t r = static_cast<uint8_t>(x * 10), g = static_cast<uint8_t>(y * 15), b = static_cast<uint8_t>(128 + x * 2 - y * 3);
      const uint8_t v = static_cast<uint8_t>(x * 5 + y * 6);
      p.rgb.insert(p.rgb.end(), {r, g, b});
      p.grey.push_back(v);
      p.argb.push_back(0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
      // Multiplying by 0x010101 copies the grey value into red, green and blue.
      p.greyArgb.push_back(0xFF000000u | uint32_t{v} * 0x010101u);
    }
  return p;
}

TEST(JpegDecoder, DecodesWithinTolerance) {
  const Picture p = gradient();
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const std::vector<uint32_t>* pixels;
  };
  const std::vector<uint8_t> baseline = encodeJpeg(24, 16, 3, p.rgb, false);
  ASSERT_GT(baseline.size(), 2u);
  ASSERT_EQ(baseline[baseline.size() - 2], 0xFF);
  ASSERT_EQ(baseline[baseline.size() - 1], 0xD9);
  // Drops exactly the two bytes of the end marker checked above. All the pixel data is still
  // there, so this file must decode, unlike the cut scans in RejectsMalformedFiles.
  const std::vector<uint8_t> noEnd(baseline.begin(), baseline.end() - 2);
  const Case cases[] = {
      {"baseline RGB", baseline, &p.argb},
      {"baseline without its end marker", noEnd, &p.argb},
      {"progressive RGB", encodeJpeg(24, 16, 3, p.rgb, true), &p.argb},
      {"grey", encodeJpeg(24, 16, 1, p.grey, false), &p.greyArgb},
  };
  for (const Case& c : cases) {
    platform::Image img;
    std::string error;
    ASSERT_TRUE(platform::decodeImage(c.file.data(), c.file.size(), img, &error)) << c.name << ": " << error;
    // JPEG loses detail, so the pixels are compared with an allowance of 12 instead of exactly.
    EXPECT_TRUE(sameImage(img, 24, 16, *c.pixels, 12)) << c.name;
  }
}

// A copy of a JPEG with the size in its SOF marker replaced.
std::vector<uint8_t> withFrameSize(std::vector<uint8_t> file, uint32_t w, uint32_t h) {
  // Looks for the baseline (C0) or progressive (C2) frame marker byte by byte, so it relies on no
  // earlier segment holding that pair. Length and precision take three bytes after the marker,
  // then come height at + 5 and width at + 7, high byte first.
  for (size_t i = 2; i + 9 < file.size(); ++i)
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = static_cast<uint8_t>(h >> 8);
      file[i + 6] = static_cast<uint8_t>(h);
      file[i + 7] = static_cast<uint8_t>(w >> 8);
      file[i + 8] = static_cast<uint8_t>(w);
      return file;
    }
  ADD_FAILURE() << "no frame marker";
  return file;
}

TEST(JpegDecoder, RejectsMalformedFiles) {
  const Picture p = gradient();
  const std::vector<uint8_t> good = encodeJpeg(24, 16, 3, p.rgb, false);
  const std::vector<uint8_t> progressive = encodeJpeg(24, 16, 3, p.rgb, true);
  // Where the scans start (SOS markers): the baseline file's only one, the
  // progressive file's last one.
  auto lastScanStart = [](const std::vector<uint8_t>& f) {
    // Stays 0 when there is no marker, which the ASSERT_GT checks catch. Coded data always has a
    // zero after a 0xFF byte, so a match inside a scan is a real marker.
    size_t at = 0;
    for (size_t i = 0; i + 1 < f.size(); ++i)
      if (f[i] == 0xFF && f[i + 1] == 0xDA) at = i;
    return at;
  };
  const size_t scan = lastScanStart(good), lastScan = lastScanStart(progressive);
  ASSERT_GT(scan, 0u);
  ASSERT_GT(lastScan, 0u);
  auto cut = [](const std::vector<uint8_t>& f, size_t n) {
    return std::vector<uint8_t>(f.begin(), f.begin() + static_cast<long>(n));
  };
  std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF};
  for (int i = 0; i < 64; ++i) garbage.push_back(static_cast<uint8_t>(i * 37));
  // Ending just before the last scan leaves a progressive file whose earlier scans are whole and
  // would already give a coarser picture; it must be refused all the same. The "scan cut" case
  // ends halfway between its scan marker and the end of the file.
  const std::vector<BadInput> cases = {
      {"start marker only", {0xFF, 0xD8, 0xFF}},
      {"garbage after the start marker", garbage},
      {"header cut", cut(good, 40)},
      {"scan cut", cut(good, (scan + good.size()) / 2)},
      {"progressive scans cut", cut(progressive, progressive.size() * 3 / 4)},
      {"progressive file without its last scan", cut(progressive, lastScan)},
      {"width 0", withFrameSize(good, 0, 16)},
      {"width above 16384", withFrameSize(good, 20000, 16)},
      {"16384 x 16384 pixels", withFrameSize(good, 16384, 16384)},
  };
  imagetest::expectAllRejected(platform::decodeJpeg, cases);
}

}  // namespace
