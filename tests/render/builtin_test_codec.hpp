/*
 * Turns PNG and JPEG bytes in memory into plain pixel arrays together with the header facts that
 * tests check, and writes RGBA pixels out as a PNG file. Failures come back as a message in
 * std::expected. Both decoders read part of the file format by hand before the library does the
 * pixels, because the form of the stored file would otherwise be lost in the conversion. libjpeg
 * reports errors through a callback that must not return, so decode_jpeg leaves it with a long
 * jump back into its own frame.
 */
#pragma once
// PNG and JPEG decoding and PNG writing for the built-in picture tests (libpng, libjpeg-turbo).

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace kavra::test {

struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0;
  int colour_type = 0;             // PNG_COLOR_TYPE_*
  std::vector<std::uint8_t> rgba;  // always expanded to 8-bit RGBA
};

inline std::expected<DecodedPng, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Read the header fields ourselves first: the simplified API hides the colour type.
  DecodedPng out;
  // 33 bytes are the 8-byte signature and the complete IHDR chunk (4 length, 4 type, 13 data, 4
  // checksum), so the reads up to byte 25 below stay in range.
  if (bytes.size() < 33 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::unexpected("not a PNG file");
  // PNG stores numbers with the high byte first: 0, 0, 1, 0 is 256.
  out.width =
      std::uint32_t(bytes[16]) << 24 | std::uint32_t(bytes[17]) << 16 | std::uint32_t(bytes[18]) << 8 | bytes[19];
  out.height =
      std::uint32_t(bytes[20]) << 24 | std::uint32_t(bytes[21]) << 16 | std::uint32_t(bytes[22]) << 8 | bytes[23];
  out.bit_depth = bytes[24];
  out.colour_type = bytes[25];
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return std::unexpected(std::string("PNG header: ") + image.message);
  // The format must be chosen before PNG_IMAGE_SIZE, which depends on it: 256 × 256 in RGBA takes
  // 262144 bytes.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::unexpected(std::string("PNG data: ") + image.message);
  }
  return out;
}

struct DecodedJpeg {
  std::uint32_t width = 0, height = 0;
  int components = 0;
  bool progressive = false;
  std::uint8_t frame_marker = 0;  // the SOFn marker's second byte: 0xC0 is baseline
  std::vector<std::uint8_t> rgb;
};

namespace detail {
struct JpegErrorJump {
  // Must stay the first member: libjpeg keeps a pointer to mgr, and jpeg_error_exit casts it back
  // to the whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
inline void jpeg_error_exit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorJump*>(cinfo->err);
  err->mgr.format_message(cinfo, err->message);
  // libjpeg's default handler ends the process; the jump lets decode_jpeg return the message
  // instead.
  std::longjmp(err->jump, 1);
}
}  // namespace detail

inline std::expected<DecodedJpeg, std::string> decode_jpeg(std::span<const std::uint8_t> bytes) {
  DecodedJpeg out;
  // The first start-of-frame marker tells the coding process.
  for (std::size_t i = 2; i + 4 <= bytes.size();) {
    if (bytes[i] != 0xFF) return std::unexpected("JPEG: marker expected at offset " + std::to_string(i));
    std::uint8_t m = bytes[i + 1];
    // C4, C8 and CC lie in the same range but are not frame headers (Huffman tables, a reserved
    // code, arithmetic conditioning).
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      out.frame_marker = m;
      break;
    }
    // The stored length counts its own two bytes but not the marker's two. A first segment at
    // offset 2 with length 16 leads to offset 20.
    i += 2 + (std::size_t(bytes[i + 2]) << 8 | bytes[i + 3]);
  }
  jpeg_decompress_struct cinfo{};
  detail::JpegErrorJump err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  // Replaces one handler after jpeg_std_error has filled in the defaults; the other way round it
  // would be overwritten.
  err.mgr.error_exit = detail::jpeg_error_exit;
  // Set before the first call that can fail. cinfo starts zeroed, so destroying it is valid even
  // if creation itself failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::unexpected(std::string("JPEG: ") + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  out.width = cinfo.image_width;
  out.height = cinfo.image_height;
  out.components = cinfo.num_components;
  out.progressive = jpeg_has_multiple_scans(&cinfo);
  // Has to stand between reading the header, which sets the default, and starting decompression,
  // which uses it.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.rgb.resize(std::size_t(out.width) * out.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each read advances output_scanline, which picks the next row's place in rgb and ends the
    // loop.
    JSAMPROW row = out.rgb.data() + std::size_t(cinfo.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

inline std::expected<void, std::string> write_rgba_png(const std::filesystem::path& path,
                                                       const std::vector<std::uint8_t>& rgba, std::uint32_t w,
                                                       std::uint32_t h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, so rgba must hold w × h × 4 bytes.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
    return std::unexpected(std::string("writing ") + path.string() + ": " + image.message);
  return {};
}

}  // namespace kavra::test
