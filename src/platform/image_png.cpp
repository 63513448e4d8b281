// PNG through libpng, read from memory. Every colour type and bit depth is
// expanded to 8-bit ARGB; libpng's errors longjmp back here.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image_formats.h"

namespace platform {

using image_detail::fail;

namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[128];
};

void readFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "truncated data");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

void onError(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", message ? message : "error");
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The picture is read straight into the image's pixels, in their final form:
// libpng's transforms give bytes B, G, R, A on a little-endian machine
// (A, R, G, B on a big-endian one), which is one 0xAARRGGBB word; a texture
// form keys each row as it is made and lays the rows out at the grown width.
// The buffers live in the caller, so that a longjmp out of libpng skips no
// destructor here.
struct PngBuffers {
  Image image;
  std::vector<png_bytep> rows;
  const TextureForm* form = nullptr;
};

void keyRow(png_structp png, png_row_infop row, png_bytep data) {
  const auto* form = static_cast<const TextureForm*>(png_get_user_transform_ptr(png));
  auto* px = reinterpret_cast<uint32_t*>(data);
  for (png_uint_32 x = 0; x < row->width; ++x)
    if (px[x] == form->colorKey) px[x] = 0;
}

// 0 on success, 1 on a libpng error, 2 when the size is refused.
int readPng(png_structp png, png_infop info, PngBuffers& buf) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, 64u * 1024 * 1024);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<uint64_t>(width) * height > kMaxImagePixels)
    return 2;
  const uint32_t stride = buf.form ? image_detail::nextPowerOfTwo(width) : width;
  const uint32_t rows = buf.form ? image_detail::nextPowerOfTwo(height) : height;
  if (static_cast<uint64_t>(stride) * rows > kMaxImagePixels) return 2;
  const int colorType = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no effect when alpha is present
#else
  png_set_swap_alpha(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
#endif
  if (buf.form) {
    png_set_read_user_transform_fn(png, keyRow);
    png_set_user_transform_info(png, const_cast<TextureForm*>(buf.form), 0, 0);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row size");
  buf.image.width = stride;
  buf.image.height = rows;
  buf.image.pixels.assign(static_cast<size_t>(stride) * rows, 0);
  buf.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    buf.rows[y] = reinterpret_cast<png_bytep>(&buf.image.pixels[static_cast<size_t>(y) * stride]);
  png_read_image(png, buf.rows.data());
  png_read_end(png, nullptr);
  return 0;
}

bool readPngInto(const uint8_t* data, size_t size, Image& out, std::string* error, const TextureForm* form) {
  if (decodeBandedPng(data, size, out, form)) return true;
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return fail(error, "PNG: bad signature");
  PngSource src{data, size, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, onError, onWarning);
  if (!png) return fail(error, "PNG: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail(error, "PNG: out of memory");
  }
  png_set_read_fn(png, &src, readFromMemory);
  PngBuffers buf;
  buf.form = form;
  int result = 1;
  try {
    result = readPng(png, info, buf);
  } catch (const std::bad_alloc&) {
    std::snprintf(src.message, sizeof src.message, "out of memory");
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (result == 2) return fail(error, "PNG: image size refused");
  if (result != 0) return fail(error, std::string("PNG: ") + src.message);
  out = std::move(buf.image);
  return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string* error) {
  return readPngInto(data, size, out, error, nullptr);
}

bool decodePngTexture(const uint8_t* data, size_t size, const TextureForm& form, Image& out,
                      std::string* error) {
  return readPngInto(data, size, out, error, &form);
}

}  // namespace platform
