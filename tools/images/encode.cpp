/*
 * Encodes packed 8-bit pixels, top row first, into PNG or JPEG bytes held in memory. Each encoder
 * first checks the buffer against the given size, then drives a C library whose fatal errors jump
 * back to a setjmp point, where the library's state is released and an error text is returned.
 */
#include "tools/images/encode.hpp"

#include <jpeglib.h>
#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace kavra::gen {

namespace {

// libpng calls this with each piece of output; the I/O pointer is the vector registered through
// png_set_write_fn.
void png_append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Passing null instead would make libpng use its default flush, which treats the I/O pointer as a
// FILE.
void png_no_flush(png_structp) {}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const std::vector<std::uint8_t>& pixels, int w, int h,
                                                                 PngColour colour) {
  const int channels = colour == PngColour::Rgba ? 4 : 1;
  // The factors are widened before multiplying, so a large picture does not overflow int. A 2 x 2
  // Rgba picture needs 16 bytes.
  if (pixels.size() != std::size_t(w) * std::size_t(h) * std::size_t(channels))
    return std::unexpected("PNG encoder: pixel buffer does not match the picture's size");
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected("PNG encoder: out of memory");
  }
  // Has to be set before the calls below, since libpng reports their errors by jumping here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected("PNG encoder: libpng failed");
  }
  png_set_write_fn(png, &out, png_append, png_no_flush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
               colour == PngColour::Rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, pixels.data() + std::size_t(y) * std::size_t(w) * std::size_t(channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// mgr must stay the first member: libjpeg keeps only a pointer to it, and jpeg_fail casts that
// pointer back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's own handler ends the process. A replacement must not return either, hence the jump.
void jpeg_fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg_rgb(const std::vector<std::uint8_t>& rgb, int w,
                                                                      int h, int quality) {
  if (rgb.size() != std::size_t(w) * std::size_t(h) * 3)
    return std::unexpected("JPEG encoder: pixel buffer does not match the picture's size");
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  // Set after jpeg_std_error, which fills in all the handlers and would overwrite this one.
  err.mgr.error_exit = jpeg_fail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return std::unexpected("JPEG encoder: libjpeg failed");
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates the output buffer and updates both variables; releasing it with free is left
  // to the caller.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Reads in_color_space, so that is set before. The settings that follow must come after, or the
  // defaults would replace them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);  // baseline quantisation tables
  cinfo.dct_method = JDCT_ISLOW;            // integer DCT: the same output everywhere
  cinfo.optimize_coding = TRUE;             // still a baseline (SOF0) file
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + std::size_t(cinfo.next_scanline) * std::size_t(w) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The size is final only after jpeg_finish_compress, and the bytes are copied before the buffer
  // is freed.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace kavra::gen
