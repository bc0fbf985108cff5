// Frame dumps of real textures, checked with libpng's own reader.
#include "app/frame/frame_dump.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::app {
namespace {

// Clears small GPU textures to one colour, dumps them to PNG files and decodes those files again,
// so the checks cover what another program would read. The fixture works out a folder path for
// each test but does not create it, which lets a test see whether the dump made it. cleared
// supplies the texture, dump_frame_into writes the file, and read_png returns the size, format and
// raw bytes. A failed read comes back as a default result with width 0, so a size check fails
// instead of the test crashing.
struct ReadPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Starts at -1 because 0 is a real PNG colour type (greyscale) and could pass for a value that
  // was read.
  int colour_type = -1;
  int bit_depth = 0;
  // The rows lie one after another without gaps, in the file's own layout. They hold four bytes
  // per pixel if the file is 8-bit RGBA, since read_png asks libpng for no conversion.
  std::vector<std::uint8_t> rgba;
};

// Reads the file with libpng's full read API (not the writer's simplified one).
ReadPng read_png(const std::filesystem::path& path) {
  ReadPng out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a read error by jumping back to this point with a non-zero value, so it has to
  // be set before the first call that reads. That path returns an empty result, dropping whatever
  // had been filled in.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ReadPng{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colour_type = png_get_color_type(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  // For 8-bit RGBA this is width * 4: a picture 100 wide has 400 bytes per row, and 10 rows need
  // 4000.
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  out.rgba.resize(row_bytes * out.height);
  std::vector<png_bytep> rows(out.height);
  // The pointers lead into the one pixel buffer, so it must have its final size before this loop;
  // a later resize could move it. With 400-byte rows, row 3 starts at byte 1200.
  for (std::uint32_t y = 0; y < out.height; ++y) rows[y] = out.rgba.data() + y * row_bytes;
  png_read_image(png, rows.data());
  // Reads on to the end of the file, so damage after the last pixel row also counts as a failed
  // read.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

class FrameDumpTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // Process id and test name keep parallel runs apart. Neither the per-test folder nor "nested"
    // exists yet, so a dump has to create two levels.
    folder = std::filesystem::temp_directory_path() /
             ("kavra-frame-dump-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
             "nested";
  }
  // Removes the parent, as "nested" alone would leave the per-test folder behind. A path that was
  // not created is no error for remove_all.
  void TearDown() override { std::filesystem::remove_all(folder.parent_path()); }

  // The pass draws nothing; its clear on load fills the texture. The work is submitted before the
  // caller hands the same queue to the dump.
  gpu::Texture cleared(std::uint32_t width, std::uint32_t height, gpu::TextureFormat format, gpu::Color colour) {
    const gpu::Texture target = make_target(width, height, format);
    auto encoder = device.create_command_encoder();
    encoder.begin_render_pass({"dump test pass", {{target.create_view(), {gpu::LoadOp::clear(colour)}}}}).end();
    queue.submit(encoder.finish());
    return target;
  }

  std::filesystem::path folder;
};

TEST_F(FrameDumpTest, WritesAnOpaqueRgbaPngOfTheTexturesSize) {
  // Translucent red: the file keeps the colour and makes it opaque.
  const gpu::Texture target = cleared(100, 10, gpu::TextureFormat::Rgba8Unorm, {1.0, 0.0, 0.0, 0.25});
  // Capturing starts after the texture is made, so just the dump's own records are counted.
  log::CaptureLog log;
  dump_frame_into(folder, device, queue, gpu::TextureFormat::Rgba8Unorm, target, {100, 10}, "world-123");
  EXPECT_TRUE(log.records().empty());
  // The picture is written under another name and renamed: nothing else is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"world-123.png"});
  const ReadPng png = read_png(folder / "world-123.png");
  // These must be fatal: with a missing file rgba is empty, and the pixel loop would pass without
  // comparing anything.
  ASSERT_EQ(png.width, 100u);
  ASSERT_EQ(png.height, 10u);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGBA);
  EXPECT_EQ(png.bit_depth, 8);
  // One step is one pixel, so byte 404 is reported as pixel 101, the second pixel of the second
  // row.
  for (std::size_t i = 0; i < png.rgba.size(); i += 4) {
    // The bytes are widened to int so that a failure prints numbers instead of characters.
    ASSERT_EQ((std::vector<int>{png.rgba[i], png.rgba[i + 1], png.rgba[i + 2], png.rgba[i + 3]}),
              (std::vector<int>{255, 0, 0, 255}))
        << "pixel " << i / 4;
  }
}

// Opaque red lies in a BGRA texture as 0, 0, 255, 255. Copied without swapping the first and third
// byte, it would come out blue.
TEST_F(FrameDumpTest, RedOfABgraSurfaceStaysRed) {
  const gpu::Texture target = cleared(3, 2, gpu::TextureFormat::Bgra8Unorm, {1.0, 0.0, 0.0, 1.0});
  dump_frame_into(folder, device, queue, gpu::TextureFormat::Bgra8Unorm, target, {3, 2}, "screen-5");
  const ReadPng png = read_png(folder / "screen-5.png");
  // Guards the four index reads below, which would run past the end if the file could not be read.
  ASSERT_EQ(png.rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ((std::vector<int>{png.rgba[0], png.rgba[1], png.rgba[2], png.rgba[3]}), (std::vector<int>{255, 0, 0, 255}));
}

// The texture is a real 4x4 one, so the size argument alone decides. Width and height are zeroed
// in turn, and the absent folder shows that the call gives up before creating directories.
TEST_F(FrameDumpTest, ZeroSizeWritesNothingAndLogsNothing) {
  const gpu::Texture target = cleared(4, 4, gpu::TextureFormat::Rgba8Unorm, gpu::Color::black());
  log::CaptureLog log;
  dump_frame_into(folder, device, queue, gpu::TextureFormat::Rgba8Unorm, target, {0, 4}, "world-1");
  dump_frame_into(folder, device, queue, gpu::TextureFormat::Rgba8Unorm, target, {4, 0}, "world-2");
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(log.records().empty());
}

TEST_F(FrameDumpTest, StemsStayInsideTheFolderAndAreNeverHidden) {
  const gpu::Texture target = cleared(2, 2, gpu::TextureFormat::Rgba8Unorm, gpu::Color::black());
  // The two dots and the slash each become an underscore, which gives "___up".
  dump_frame_into(folder, device, queue, gpu::TextureFormat::Rgba8Unorm, target, {2, 2}, "../up");
  dump_frame_into(folder, device, queue, gpu::TextureFormat::Rgba8Unorm, target, {2, 2}, "");
  EXPECT_TRUE(std::filesystem::exists(folder / "___up.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "_.png"));
  // This is where "../up.png" would land if the stem were joined to the folder unchanged.
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "up.png"));
}

TEST_F(FrameDumpTest, FolderThatCannotBeMadeIsLoggedAsAWarning) {
  // SetUp just computes the path, so the folder for the blocking file has to be made here.
  std::filesystem::create_directories(folder.parent_path());
  // A regular file stands where a directory is needed, so creating "sub" below it fails whatever
  // rights the user running the test has.
  const std::filesystem::path blocker = folder.parent_path() / "file";
  FILE* file = std::fopen(blocker.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const gpu::Texture target = cleared(2, 2, gpu::TextureFormat::Rgba8Unorm, gpu::Color::black());
  log::CaptureLog log;
  dump_frame_into(blocker / "sub", device, queue, gpu::TextureFormat::Rgba8Unorm, target, {2, 2}, "world-9");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_app");
  // rfind with start 0 matches at the very beginning or not at all, which makes this a prefix
  // check; the text after the prefix is left open.
  EXPECT_EQ(records[0].message.rfind("frame dump: mkdir failed: ", 0), 0u) << records[0].message;
}

}  // namespace
}  // namespace kavra::app
