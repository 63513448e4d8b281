// TGA: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11) images,
// raw or run-length encoded, with the origin bits of the descriptor.
#include <new>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/image_formats.h"

namespace platform {

using image_detail::argb;
using image_detail::fail;
using image_detail::scaleTo8;

namespace {

// One stored colour of `bits` bits (15, 16, 24 or 32) to ARGB; 16 and 32 bits
// carry alpha only when the descriptor says so.
uint32_t colorFrom(const uint8_t* p, uint32_t bits, bool alpha) {
  // Callers check the size first, so the default branch gets only 32-bit colours, stored as blue,
  // green, red, alpha.
  switch (bits) {
    case 15:
    case 16: {
      // The word is little-endian with five bits per colour, red highest: bytes 00 7C make 0x7C00,
      // so r is 31 while g and b are 0.
      const uint32_t v = static_cast<uint32_t>(p[0] | (p[1] << 8));
      const uint32_t r = (v >> 10) & 31u, g = (v >> 5) & 31u, b = v & 31u;
      // Bit 15 counts as alpha only at 16 bits with alpha declared; a 15-bit colour is opaque
      // whatever that bit holds.
      const uint32_t a = bits == 16 && alpha ? ((v & 0x8000u) ? 0xFFu : 0u) : 0xFFu;
      return argb(a, scaleTo8(r, 31), scaleTo8(g, 31), scaleTo8(b, 31));
    }
    case 24:
      return argb(0xFF, p[2], p[1], p[0]);
    default:
      return argb(alpha ? p[3] : 0xFFu, p[2], p[1], p[0]);
  }
}

}  // namespace

// One reader runs front to back, so header, id, colour map and pixels must be consumed in that
// order. The picture is built in a local image and moved to out at the very end, so a failed
// decode leaves out as it was.
bool decodeTga(const uint8_t* data, size_t size, Image& out, std::string* error) {
  try {
    ByteReader r(data, size);
    uint8_t idLength = 0, mapType = 0, type = 0, mapBits = 0, depth = 0, descriptor = 0;
    uint16_t mapFirst = 0, mapLength = 0, width = 0, height = 0;
    if (!r.u8(idLength) || !r.u8(mapType) || !r.u8(type) || !r.u16(mapFirst) || !r.u16(mapLength) ||
        !r.u8(mapBits) || !r.skip(4) /* x and y origin */ || !r.u16(width) || !r.u16(height) ||
        !r.u8(depth) || !r.u8(descriptor))
      return fail(error, "TGA: truncated header");
    if (mapType > 1) return fail(error, "TGA: bad colour map type");
    // Bit 3 of the type marks run-length coding and the low bits give the kind: type 10 is base 2
    // with rle set.
    const uint32_t base = type & 7u;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
      return fail(error, "TGA: unsupported image type " + std::to_string(type));
    const bool rle = type & 8u;
    // With a declared alpha count of zero, the fourth byte of a 32-bit pixel is ignored and the
    // pixel comes out opaque.
    const bool alphaBits = (descriptor & 0x0Fu) != 0;
    if (base == 1) {
      if (mapType != 1) return fail(error, "TGA: colour-mapped image without a colour map");
      if (depth != 8 && depth != 16) return fail(error, "TGA: bad index depth");
    } else if (base == 2) {
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return fail(error, "TGA: bad pixel depth");
    } else if (depth != 8) {
      return fail(error, "TGA: bad grey depth");
    }
    if (!r.skip(idLength)) return fail(error, "TGA: truncated image id");

    // The colour map (read for mapped images, skipped otherwise).
    std::vector<uint32_t> map;
    // A true-colour or grey file may carry a map too; its bytes must still be stepped over, or the
    // pixels would be read from the wrong place.
    if (mapType == 1) {
      if (base == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return fail(error, "TGA: bad colour map entry size");
      const uint32_t entryBytes = (mapBits + 7u) / 8u;
      const uint8_t* p = r.view(static_cast<size_t>(mapLength) * entryBytes);
      if (!p) return fail(error, "TGA: truncated colour map");
      if (base == 1) {
        map.resize(mapLength);
        for (uint32_t i = 0; i < mapLength; ++i) map[i] = colorFrom(p + i * entryBytes, mapBits, alphaBits);
      }
    }

    // Refuse before allocating when the data cannot cover the image: raw
    // pixels take their bytes, an RLE packet covers at most 128 pixels.
    const uint32_t pixelBytes = (depth + 7u) / 8u;
    const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
    // For 192 pixels at 24 bits, raw data needs 576 bytes, while RLE needs at least 2 packets of 4
    // bytes, 8 in all. The RLE figure is only a floor, so the packet loop still checks each read.
    const uint64_t minBytes = rle ? (pixelCount + 127) / 128 * (1u + pixelBytes) : pixelCount * pixelBytes;
    if (!image_detail::checkSize(width, height, "TGA", error)) return false;
    if (minBytes > r.remaining()) return fail(error, "TGA: truncated pixel data");

    Image img;
    if (!image_detail::allocate(img, width, height, 0, "TGA", error)) return false;
    auto toColor = [&](const uint8_t* p, uint32_t& c) {
      if (base == 3) {
        c = argb(0xFF, p[0], p[0], p[0]);
      } else if (base == 2) {
        c = colorFrom(p, depth, alphaBits);
      } else {
        const uint32_t index = depth == 8 ? p[0] : static_cast<uint32_t>(p[0] | (p[1] << 8));
        // Stored indices count from mapFirst: with mapFirst 16 and 4 entries, 18 picks map[2] and
        // 20 is refused. The first test keeps the unsigned subtraction from wrapping.
        if (index < mapFirst || index - mapFirst >= map.size()) return false;
        c = map[index - mapFirst];
      }
      return true;
    };

    // Pixels in file order; placed by the origin bits afterwards.
    const size_t total = img.pixels.size();
    std::vector<uint32_t> stream(total);
    if (!rle) {
      const uint8_t* p = r.view(total * pixelBytes);
      if (!p) return fail(error, "TGA: truncated pixel data");
      for (size_t i = 0; i < total; ++i)
        if (!toColor(p + i * pixelBytes, stream[i])) return fail(error, "TGA: colour index out of range");
    } else {
      size_t i = 0;
      // Packets are counted against the whole image, so a run may carry on into the next row.
      while (i < total) {
        uint8_t packet = 0;
        if (!r.u8(packet)) return fail(error, "TGA: truncated RLE data");
        // The low seven bits hold the count less one: 0x83 repeats one stored pixel 4 times, 0x03
        // is followed by 4 separate pixels.
        const size_t count = (packet & 0x7Fu) + 1u;
        if (count > total - i) return fail(error, "TGA: RLE packet past the image");
        if (packet & 0x80u) {
          const uint8_t* p = r.view(pixelBytes);
          uint32_t c = 0;
          if (!p) return fail(error, "TGA: truncated RLE data");
          if (!toColor(p, c)) return fail(error, "TGA: colour index out of range");
          for (size_t k = 0; k < count; ++k) stream[i++] = c;
        } else {
          const uint8_t* p = r.view(count * pixelBytes);
          if (!p) return fail(error, "TGA: truncated RLE data");
          for (size_t k = 0; k < count; ++k)
            if (!toColor(p + k * pixelBytes, stream[i++])) return fail(error, "TGA: colour index out of range");
        }
      }
    }

    const bool rightToLeft = descriptor & 0x10u;
    const bool topToBottom = descriptor & 0x20u;
    for (uint32_t y = 0; y < height; ++y) {
      // With neither origin bit set the file starts at the bottom left: in an image 3 rows high,
      // file row 0 lands in output row 2.
      const uint32_t outY = topToBottom ? y : height - 1u - y;
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t outX = rightToLeft ? width - 1u - x : x;
        img.pixels[static_cast<size_t>(outY) * width + outX] = stream[static_cast<size_t>(y) * width + x];
      }
    }
    out = std::move(img);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(error, "TGA: out of memory");
  }
}

}  // namespace platform
