#include "assets/custom_image.hpp"

// [SECTION] PNG decoding
// [SECTION] JPEG decoding
// [SECTION] Names inside the pack folder
// [SECTION] Loading a sheet
// [SECTION] Cutting

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>

#include "core/fatal.hpp"
#include "core/text.hpp"

namespace kavra::assets {
namespace {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] PNG decoding
//-----------------------------------------------------------------------------
// libpng reports errors by long-jumping out of its calls. Everything that must survive the jump
// lives in a plain struct behind a pointer, and no object with a destructor is alive in the frame
// that calls setjmp.

// Whether an image of this size fits the pack's byte limit once decoded to RGBA; when it does not,
// `message` says why.
template <std::size_t N>
bool within_byte_limit(std::uint64_t width, std::uint64_t height, char (&message)[N]) {
  const std::uint64_t needed = width * height * 4;
  if (needed <= k_pack_image_byte_limit) return true;
  std::snprintf(message, N, "image of %llux%llu pixels needs %llu bytes, more than the limit of 512 MiB",
                static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                static_cast<unsigned long long>(needed));
  return false;
}

// Where the encoded bytes come from: a byte span or an open file.
struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
  std::FILE* file;
};

struct PngDecode {
  png_structp png;
  png_infop info;
  PngSource* source;
  unsigned char* pixels;  // malloc'd: width * height * 4
  png_bytep* rows;        // malloc'd: height row pointers
  png_uint_32 width;
  png_uint_32 height;
  char message[256];
};

void png_fail(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngDecode*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message != nullptr ? message : "PNG error");
  png_longjmp(png, 1);
}

void png_warn(png_structp, png_const_charp) {}

void png_read_source(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngDecode*>(png_get_io_ptr(png));
  PngSource* source = state->source;
  if (source->file != nullptr) {
    if (std::fread(out, 1, length, source->file) != length) {
      png_error(png, std::ferror(source->file) ? "read error" : "unexpected end of file");
    }
    return;
  }
  if (source->size - source->position < length) png_error(png, "unexpected end of data");
  std::memcpy(out, source->data + source->position, length);
  source->position += length;
}

// Returns true with state->pixels filled, or false with state->message set.
bool run_png_decode(PngDecode* state) {
  state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, png_fail, png_warn);
  if (state->png == nullptr) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  state->info = png_create_info_struct(state->png);
  if (state->info == nullptr) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(state->png))) return false;

  // Our own byte limit below is the one that counts, not libpng's default dimensions.
  png_set_user_limits(state->png, 0x7fffffff, 0x7fffffff);
  png_set_read_fn(state->png, state, png_read_source);
  png_set_sig_bytes(state->png, 8);  // the caller has read and checked the signature
  png_read_info(state->png, state->info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int color_type = 0;
  png_get_IHDR(state->png, state->info, &width, &height, &depth, &color_type, nullptr, nullptr, nullptr);
  if (!within_byte_limit(width, height, state->message)) return false;

  // Whatever the colour type and depth: 8-bit RGBA, opaque where the file has no alpha.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state->png);
  if (color_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(state->png);
  if (png_get_valid(state->png, state->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(state->png);
  if (depth == 16) png_set_scale_16(state->png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(state->png);
  }
  if (!(color_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(state->png, state->info, PNG_INFO_tRNS)) {
    png_set_filler(state->png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(state->png);
  png_read_update_info(state->png, state->info);
  if (png_get_rowbytes(state->png, state->info) != std::size_t{width} * 4) {
    std::snprintf(state->message, sizeof state->message, "unsupported pixel layout");
    return false;
  }

  state->width = width;
  state->height = height;
  state->pixels = static_cast<unsigned char*>(std::malloc(std::size_t{width} * height * 4));
  state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (state->pixels == nullptr || state->rows == nullptr) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = state->pixels + std::size_t{y} * width * 4;
  png_read_image(state->png, state->rows);
  return true;
}

std::expected<PackImage, std::string> decode_png_from(PngSource& source) {
  PngDecode state{};
  state.source = &source;
  std::uint8_t signature[8] = {};
  bool is_png = false;
  if (source.file != nullptr) {
    is_png = std::fread(signature, 1, 8, source.file) == 8;
  } else if (source.size >= 8) {
    std::memcpy(signature, source.data, 8);
    source.position = 8;
    is_png = true;
  }
  is_png = is_png && png_sig_cmp(signature, 0, 8) == 0;
  bool ok = false;
  if (is_png) {
    ok = run_png_decode(&state);
  } else {
    std::snprintf(state.message, sizeof state.message, "not a PNG image (bad signature)");
  }
  std::expected<PackImage, std::string> result;
  if (ok) {
    PackImage image;
    image.width = state.width;
    image.height = state.height;
    const std::size_t bytes = std::size_t{state.width} * state.height * 4;
    image.rgba.assign(state.pixels, state.pixels + bytes);
    result = std::move(image);
  } else {
    result = std::unexpected(std::string(state.message));
  }
  if (state.png != nullptr) png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
  std::free(state.rows);
  std::free(state.pixels);
  return result;
}

//-----------------------------------------------------------------------------
// [SECTION] JPEG decoding
//-----------------------------------------------------------------------------
// libjpeg reports errors through its error manager, which must not return: it long-jumps back, as
// libpng does, and the same rule holds (no object with a destructor alive in the jumping frame).

struct JpegError {
  jpeg_error_mgr manager;  // first: libjpeg hands this back as the whole struct
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct JpegDecode {
  jpeg_decompress_struct info;
  JpegError error;
  bool created;
  std::FILE* file;
  unsigned char* pixels;  // malloc'd: width * height * 4
  std::uint32_t width;
  std::uint32_t height;
  char message[256];
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Warnings (a corrupt but readable file) are not printed; only failures count.
void jpeg_quiet(j_common_ptr, int) {}

// Returns true with state->pixels filled, or false with state->message set.
bool run_jpeg_decode(JpegDecode* state) {
  state->info.err = jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = jpeg_fail;
  state->error.manager.emit_message = jpeg_quiet;
  if (setjmp(state->error.jump)) {
    std::snprintf(state->message, sizeof state->message, "%s", state->error.message);
    return false;
  }
  jpeg_create_decompress(&state->info);
  state->created = true;
  jpeg_stdio_src(&state->info, state->file);
  jpeg_read_header(&state->info, TRUE);
  const std::uint32_t width = state->info.image_width;
  const std::uint32_t height = state->info.image_height;
  if (!within_byte_limit(width, height, state->message)) return false;
  // Grey or colour alike: 8-bit RGBA, opaque (a JPEG has no alpha).
  state->info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&state->info);
  if (state->info.output_components != 4 || state->info.output_width != width || state->info.output_height != height) {
    std::snprintf(state->message, sizeof state->message, "unsupported pixel layout");
    return false;
  }
  state->width = width;
  state->height = height;
  state->pixels = static_cast<unsigned char*>(std::malloc(std::size_t{width} * height * 4));
  if (state->pixels == nullptr) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  while (state->info.output_scanline < height) {
    JSAMPROW row = state->pixels + std::size_t{state->info.output_scanline} * width * 4;
    jpeg_read_scanlines(&state->info, &row, 1);
  }
  jpeg_finish_decompress(&state->info);
  return true;
}

std::expected<PackImage, std::string> decode_jpeg_file(std::FILE* file) {
  JpegDecode state{};
  state.file = file;
  const bool ok = run_jpeg_decode(&state);
  std::expected<PackImage, std::string> result;
  if (ok) {
    PackImage image;
    image.width = state.width;
    image.height = state.height;
    image.rgba.assign(state.pixels, state.pixels + std::size_t{state.width} * state.height * 4);
    result = std::move(image);
  } else {
    result = std::unexpected(std::string(state.message));
  }
  if (state.created) jpeg_destroy_decompress(&state.info);
  std::free(state.pixels);
  return result;
}

// A JPEG file starts with the start-of-image marker and another marker.
bool starts_as_jpeg(std::FILE* file) {
  std::uint8_t magic[3] = {};
  const bool read = std::fread(magic, 1, 3, file) == 3;
  std::rewind(file);
  return read && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
}

//-----------------------------------------------------------------------------
// [SECTION] Names inside the pack folder
//-----------------------------------------------------------------------------

// Why a manifest name is refused before the file system is asked, if it is.
std::optional<std::string> refused_name(const fs::path& name) {
  // The system would take the name only up to the NUL, which is another file than the one named.
  if (name.native().find('\0') != std::string::npos) return "NUL characters are refused in names";
  return std::nullopt;
}

// `path` is `base` or lies below it, compared part by part.
bool lies_in(const fs::path& base, const fs::path& path) {
  const auto [in_base, in_path] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
  return in_base == base.end() || (std::next(in_base) == base.end() && in_base->empty());
}

// Where `name` really is, walked part by part from `at`, a folder whose name has no links and no
// "." or ".." parts: a ".." is the parent by spelling then, and each other part costs the system one
// look. nullopt when a part is a link, or a part the walk would have to go through is not a folder,
// or the name ends in a separator: the system's own resolution decides those.
std::expected<std::optional<fs::path>, std::error_code> walk_without_links(fs::path at, const fs::path& name) {
  struct stat status {};
  for (auto part = name.begin(); part != name.end(); ++part) {
    if (part->empty()) return std::optional<fs::path>{};
    if (*part == ".") continue;
    if (*part == "..") {
      at = at.parent_path();
      continue;
    }
    at /= *part;
    if (::lstat(at.c_str(), &status) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    if (S_ISLNK(status.st_mode)) return std::optional<fs::path>{};
    if (!S_ISDIR(status.st_mode) && std::next(part) != name.end()) return std::optional<fs::path>{};
  }
  return std::optional<fs::path>(std::move(at));
}

}  // namespace

std::expected<PackFolder, std::error_code> open_pack_folder(const fs::path& dir) {
  std::error_code error;
  PackFolder folder;
  folder.given = dir;
  folder.real = fs::canonical(dir, error);
  if (error) return std::unexpected(error);
  const fs::path absolute = fs::absolute(dir, error);
  if (error) return std::unexpected(error);
  folder.spelled = absolute.lexically_normal();
  // Without ".." parts the spelled name leads where the system's resolution does.
  if (std::ranges::none_of(absolute, [](const fs::path& part) { return part == ".."; })) {
    folder.walk_from = folder.real;
  } else {
    folder.walk_from = fs::canonical(folder.spelled, error);
    if (error) return std::unexpected(error);
  }
  return folder;
}

std::expected<std::optional<fs::path>, std::error_code> resolve_in_pack(const PackFolder& folder,
                                                                        const fs::path& name) {
  // A name that already by its spelling leads out (through "..", or an absolute name elsewhere)
  // is refused without asking the file system whether it exists; the pack folder counts under
  // both its given and its resolved name.
  const fs::path joined = (folder.spelled / name).lexically_normal();
  if (!lies_in(folder.spelled, joined) && !lies_in(folder.real, joined)) return std::optional<fs::path>{};
  // Links are followed: where the file really is decides. A relative name without links is walked
  // from the folder; any other goes through the system's full resolution.
  std::optional<fs::path> target;
  if (name.is_relative()) {
    auto walked = walk_without_links(folder.walk_from, name);
    if (!walked) return std::unexpected(walked.error());
    target = std::move(*walked);
  }
  if (!target) {
    std::error_code error;
    target = fs::canonical(folder.spelled / name, error);
    if (error) return std::unexpected(error);
  }
  if (!lies_in(folder.real, *target)) return std::optional<fs::path>{};
  return target;
}

namespace {

struct SheetCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens a resolved sheet for reading; only regular files are taken.
std::expected<std::unique_ptr<std::FILE, SheetCloser>, std::string> open_sheet(const fs::path& path) {
  // Non-blocking so that a named pipe cannot hold the open; a regular file ignores the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()).message());
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::unexpected("not a regular file");
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int saved = errno;
    ::close(fd);
    return std::unexpected(std::error_code(saved, std::generic_category()).message());
  }
  return std::unique_ptr<std::FILE, SheetCloser>(file);
}

// Pixels of alpha 0 (soft) or below 128 (hard) become all zero; hard alpha makes the rest opaque.
void clean_alpha(std::vector<std::uint8_t>& rgba, bool soft_alpha) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    std::uint8_t* pixel = rgba.data() + i;
    if (soft_alpha) {
      if (pixel[3] == 0) std::memset(pixel, 0, 4);
    } else if (pixel[3] >= 128) {
      pixel[3] = 255;
    } else {
      std::memset(pixel, 0, 4);
    }
  }
}

}  // namespace

std::expected<PackImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  PngSource source{bytes.data(), bytes.size(), 0, nullptr};
  return decode_png_from(source);
}

//-----------------------------------------------------------------------------
// [SECTION] Loading a sheet
//-----------------------------------------------------------------------------

AssetResult<void> check_pack_scale(const fs::path& dir, std::string_view context, std::uint8_t scale) {
  if (scale == 1 || scale == 2) return {};
  return std::unexpected(
      AssetError::CustomPack{dir.string(), fmt::format("{}: scale must be 1 or {}, got {}", context, 2, scale)});
}

AssetResult<PackImage> load_pack_image(const PackFolder& folder, std::string_view name, bool soft_alpha) {
  const auto fail = [&](std::string_view reason) {
    return std::unexpected(AssetError::CustomPack{folder.given.string(), fmt::format("{}: {}", name, reason)});
  };
  const fs::path spelled{std::string(name)};
  if (const auto refusal = refused_name(spelled)) return fail(*refusal);
  const std::string extension = core::ascii_lower(spelled.extension().string());
  if (extension != ".png" && extension != ".jpg" && extension != ".jpeg") {
    return fail(extension.empty()
                    ? std::string("the image format cannot be told from the name (sheets are .png or .jpg files)")
                    : fmt::format("unsupported image format {} (sheets are .png or .jpg files)", extension));
  }
  const auto path = resolve_in_pack(folder, spelled);
  if (!path) return fail(path.error().message());
  if (!*path) return fail("the name leads outside the pack folder");
  auto file = open_sheet(**path);
  if (!file) return fail(file.error());
  // The bytes decide the decoder, whichever of the extensions the name has.
  std::expected<PackImage, std::string> image;
  if (starts_as_jpeg(file->get())) {
    image = decode_jpeg_file(file->get());
  } else {
    PngSource source{nullptr, 0, 0, file->get()};
    image = decode_png_from(source);
  }
  if (!image) return fail(image.error());
  clean_alpha(image->rgba, soft_alpha);
  image->soft_alpha = soft_alpha;
  return std::move(*image);
}

//-----------------------------------------------------------------------------
// [SECTION] Cutting
//-----------------------------------------------------------------------------

void cut_frames(std::vector<PackSprite>& out, const PackImage& image, std::uint32_t column_group,
                std::uint32_t row_group, std::uint32_t count, std::uint32_t rows, std::uint8_t scale) {
  if (count == 0 || rows == 0) return;
  if (scale != 1 && scale != 2) core::fatal(fmt::format("cut_frames takes scale 1 or 2, got {}", scale));
  const std::uint64_t edge = 32u * scale;
  const std::uint64_t x0 = std::uint64_t{column_group} * count * edge;
  const std::uint64_t y0 = std::uint64_t{row_group} * rows * edge;
  const std::uint64_t x_end = x0 + std::uint64_t{count} * edge;
  const std::uint64_t y_end = y0 + std::uint64_t{rows} * edge;
  if (x_end > image.width || y_end > image.height ||
      image.rgba.size() < std::uint64_t{image.width} * image.height * 4) {
    core::fatal(
        fmt::format("sheet cell {}x{} tiles at column group {}, row group {} lies outside the "
                    "{}x{} image; the sheet size must be checked before cutting",
                    count, rows, column_group, row_group, image.width, image.height));
  }
  const std::size_t stride = std::size_t{image.width} * 4;
  const auto pixel = [&](std::uint64_t x, std::uint64_t y) { return image.rgba.data() + y * stride + x * 4; };

  for (std::uint32_t ty = rows; ty-- > 0;) {
    for (std::uint32_t tx = count; tx-- > 0;) {
      const std::uint64_t left = x0 + tx * edge;
      const std::uint64_t top = y0 + ty * edge;
      PackSprite sprite;
      if (scale == 1) {
        for (std::size_t y = 0; y < 32; ++y) {
          std::memcpy(sprite.rgba.data() + y * 128, pixel(left, top + y), 128);
        }
        out.push_back(std::move(sprite));
        continue;
      }
      std::vector<std::uint8_t> hi(64 * 64 * 4);
      for (std::size_t y = 0; y < 64; ++y) std::memcpy(hi.data() + y * 256, pixel(left, top + y), 256);
      for (std::size_t by = 0; by < 32; ++by) {
        for (std::size_t bx = 0; bx < 32; ++bx) {
          std::uint32_t alpha_sum = 0;
          std::uint32_t weighted[3] = {0, 0, 0};
          for (std::size_t dy = 0; dy < 2; ++dy) {
            for (std::size_t dx = 0; dx < 2; ++dx) {
              const std::uint8_t* p = hi.data() + ((by * 2 + dy) * 64 + bx * 2 + dx) * 4;
              alpha_sum += p[3];
              for (int c = 0; c < 3; ++c) weighted[c] += std::uint32_t{p[c]} * p[3];
            }
          }
          std::uint8_t* d = sprite.rgba.data() + (by * 32 + bx) * 4;
          const bool transparent = image.soft_alpha ? alpha_sum == 0 : alpha_sum <= 509;
          if (transparent) continue;  // already all zero
          for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(weighted[c] / alpha_sum);
          d[3] = image.soft_alpha ? static_cast<std::uint8_t>(alpha_sum / 4) : 255;
        }
      }
      sprite.hi_res = std::move(hi);
      out.push_back(std::move(sprite));
    }
  }
}

PackSprite cut_sprite_tile(const PackSprite& sprite, bool soft_alpha, std::uint32_t factor, std::uint32_t canvas) {
  if (!sprite.hi_res) return sprite;
  if (factor == 0 || canvas == 0) {
    core::fatal(
        fmt::format("cut_sprite_tile needs a factor and a canvas of at least 1, got {} and {}", factor, canvas));
  }
  if (sprite.hi_res->size() != 64 * 64 * 4) {
    core::fatal(
        fmt::format("cut_sprite_tile takes a 64x64 high-resolution image, got {} bytes", sprite.hi_res->size()));
  }
  PackSprite result;

  // The art enlarged by the factor, centred on the canvas; whatever falls off the canvas is cut.
  const std::int64_t side = canvas;
  const std::int64_t offset = (side - 64 * std::int64_t{factor}) / 2;
  std::vector<std::uint8_t> hi(static_cast<std::size_t>(side * side * 4), 0);
  const std::uint8_t* source = sprite.hi_res->data();
  const std::int64_t art = 64 * std::int64_t{factor};
  for (std::int64_t ay = std::max<std::int64_t>(0, -offset); ay < art && offset + ay < side; ++ay) {
    const std::uint8_t* source_row = source + (ay / factor) * 64 * 4;
    std::uint8_t* row = hi.data() + (offset + ay) * side * 4;
    for (std::int64_t ax = std::max<std::int64_t>(0, -offset); ax < art && offset + ax < side; ++ax) {
      std::memcpy(row + (offset + ax) * 4, source_row + (ax / factor) * 4, 4);
    }
  }
  result.hi_res = std::move(hi);

  // The 32x32 sprite reduced to L x L pixels, centred; L never exceeds the sprite.
  const std::uint64_t reduced = std::min<std::uint64_t>(std::uint64_t{factor} * 2048 / canvas, 32);
  const std::size_t l = static_cast<std::size_t>(reduced);
  const std::size_t at = (32 - l) / 2;
  const auto span_of = [l](std::size_t i) {
    const std::size_t first = 32 * i / l;
    const std::size_t last = std::min<std::size_t>(std::max(first + 1, (32 * i + 32) / l), 32);
    return std::pair{first, last};
  };
  for (std::size_t y = 0; y < l; ++y) {
    const auto [row_first, row_last] = span_of(y);
    for (std::size_t x = 0; x < l; ++x) {
      const auto [col_first, col_last] = span_of(x);
      std::uint64_t n = 0;
      std::uint64_t alpha_sum = 0;
      std::uint64_t weighted[3] = {0, 0, 0};
      for (std::size_t sy = row_first; sy < row_last; ++sy) {
        for (std::size_t sx = col_first; sx < col_last; ++sx) {
          const std::uint8_t* p = sprite.rgba.data() + (sy * 32 + sx) * 4;
          ++n;
          alpha_sum += p[3];
          for (int c = 0; c < 3; ++c) weighted[c] += std::uint64_t{p[c]} * p[3];
        }
      }
      const bool transparent = soft_alpha ? alpha_sum == 0 : 2 * alpha_sum < 255 * n;
      if (transparent) continue;
      std::uint8_t* d = result.rgba.data() + ((at + y) * 32 + at + x) * 4;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(weighted[c] / alpha_sum);
      d[3] = soft_alpha ? static_cast<std::uint8_t>(alpha_sum / n) : 255;
    }
  }
  return result;
}

}  // namespace kavra::assets
