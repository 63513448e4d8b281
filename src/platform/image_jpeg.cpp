// JPEG through libjpeg, read from memory. The error manager longjmps back
// here instead of exiting; a stream cut short is an error, not grey fill.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "platform/image_formats.h"

namespace platform {

using image_detail::argb;
using image_detail::fail;

namespace {

struct JpegError {
  jpeg_error_mgr mgr;  // first, so that the library's pointer is ours too
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are ignored except those of missing data: a scan that runs out
// of bits, or a progressive file ending early (it may lack whole scans and
// still decode). A sequential file that lacks only its end marker is fine.
void onEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_HIT_MARKER) onErrorExit(cinfo);
  if (code == JWRN_JPEG_EOF && cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->progressive_mode)
    onErrorExit(cinfo);
}

struct JpegBuffers {
  std::vector<uint8_t> rgb;
  uint32_t width = 0, height = 0;
};

// 0 on success, 1 on a libjpeg error, 2 when the size is refused. The
// buffers live in the caller, so that a longjmp skips no destructor here.
int readJpeg(jpeg_decompress_struct& cinfo, JpegError& err, const uint8_t* data, size_t size,
             JpegBuffers& buf) {
  if (setjmp(err.jump)) return 1;
  jpeg_create_decompress(&cinfo);
  // Without a backing store this bounds the library's own buffers.
  cinfo.mem->max_memory_to_use = 512l * 1024 * 1024;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxImageSide ||
      cinfo.image_height > kMaxImageSide ||
      static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxImagePixels)
    return 2;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) return 1;
  buf.width = cinfo.output_width;
  buf.height = cinfo.output_height;
  buf.rgb.resize(static_cast<size_t>(buf.width) * buf.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &buf.rgb[static_cast<size_t>(cinfo.output_scanline) * buf.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return 0;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string* error) {
  if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8) return fail(error, "JPEG: bad signature");
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onErrorExit;
  err.mgr.emit_message = onEmitMessage;
  JpegBuffers buf;
  int result = 1;
  try {
    result = readJpeg(cinfo, err, data, size, buf);
  } catch (const std::bad_alloc&) {
    std::snprintf(err.message, sizeof err.message, "out of memory");
  }
  jpeg_destroy_decompress(&cinfo);
  if (result == 2) return fail(error, "JPEG: image size refused");
  if (result != 0) return fail(error, std::string("JPEG: ") + (err.message[0] ? err.message : "unsupported colour format"));

  Image img;
  try {
    img.width = buf.width;
    img.height = buf.height;
    img.pixels.resize(static_cast<size_t>(buf.width) * buf.height);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
      const uint8_t* p = &buf.rgb[i * 3];
      img.pixels[i] = argb(0xFF, p[0], p[1], p[2]);
    }
  } catch (const std::bad_alloc&) {
    return fail(error, "JPEG: out of memory");
  }
  out = std::move(img);
  return true;
}

}  // namespace platform
