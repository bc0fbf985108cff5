// The pack's image helpers: PNG decoding into RGBA, alpha cleaning on loading, cutting cells of a
// sheet into sprites (with the 2x2 reduction of scale 2) and the display-scale shrinking.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "assets/custom_image.hpp"
#include "tests/support/custom_pack_writer.hpp"

namespace kavra::assets {
namespace {

using test::CustomPackWriter;
using test::Picture;
using Rgba = std::array<std::uint8_t, 4>;

// The side is the image's width in pixels, since rows are packed with four bytes per pixel: in a 3
// pixel wide image, pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. Nothing checks the range, so
// the caller must stay inside the image.
Rgba pixel_of(const std::vector<std::uint8_t>& rgba, std::size_t side, std::size_t x, std::size_t y) {
  const std::uint8_t* p = rgba.data() + (y * side + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
// The width is fixed at 32 here because a sprite's base pixels are a 32x32 tile at either pack
// scale; the larger art sits in hi_res and needs the overload above.
Rgba pixel_of(const SpritePixels& rgba, std::size_t x, std::size_t y) {
  const std::uint8_t* p = rgba.data() + (y * 32 + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
Rgba rgba_of(test::TileColour c) { return {c.r, c.g, c.b, c.a}; }

// A sheet of the pack as the pack reader loads it, the folder opened for this one sheet.
AssetResult<PackImage> load_sheet(const std::filesystem::path& dir, std::string_view name, bool soft_alpha) {
  // A folder that cannot be opened becomes an Io error carrying the folder's path, so a broken
  // test setup reads differently from a refused sheet, which is a CustomPack error.
  auto folder = open_pack_folder(dir);
  if (!folder) return std::unexpected(AssetError::Io{dir.string(), folder.error()});
  return load_pack_image(*folder, name, soft_alpha);
}

// Builds the image directly and so skips the alpha cleaning of loading. Tests can thus hand the
// cutter values that loading would have changed, such as alpha 254 in a hard-alpha image or colour
// under alpha 0.
PackImage image_of(const Picture& picture, bool soft_alpha) {
  return PackImage{picture.rgba, picture.width, picture.height, soft_alpha};
}

TEST(CustomImageTest, png_of_any_layout_decodes_to_eight_bit_rgba) {
  // Width and height differ, and one corner pixel has its own colour, so swapped sides or a wrong
  // row length would show in the checks below.
  Picture picture = Picture::filled(3, 2, 10, 20, 30, 40);
  picture.set(2, 1, 200, 100, 50, 255);
  {
    auto image = decode_png(test::encode_png(picture, test::PngLayout::Rgba8));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->rgba, picture.rgba);
  }
  {
    auto image = decode_png(test::encode_png(picture, test::PngLayout::Rgb8));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(pixel_of(image->rgba, 3, 0, 0), (Rgba{10, 20, 30, 255}));  // no alpha channel: opaque
    EXPECT_EQ(pixel_of(image->rgba, 3, 2, 1), (Rgba{200, 100, 50, 255}));
  }
  {
    auto image = decode_png(test::encode_png(picture, test::PngLayout::Gray8));
    ASSERT_TRUE(image) << image.error();
    // The expected grey is 200, the red value of (200, 100, 50), not its brightness. The decoder
    // has to spread that one sample over three channels and add alpha 255.
    EXPECT_EQ(pixel_of(image->rgba, 3, 2, 1), (Rgba{200, 200, 200, 255}));
  }
  {
    // The 16-bit samples must come back as exactly the 8-bit values they were made from, at a low,
    // a middle and the top level.
    const Picture opaque = Picture::filled(2, 2, 7, 128, 255, 255);
    auto image = decode_png(test::encode_png(opaque, test::PngLayout::Rgba16));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->rgba, opaque.rgba);
  }
}

TEST(CustomImageTest, decoder_refuses_images_beyond_its_byte_limit_before_allocating) {
  // 65536 * 65536 * 4 is 17179869184 bytes, which does not fit in 32 bits, so the size must be
  // computed in a wider type. As there is only a header, the refusal has to rest on the declared
  // size.
  auto huge = decode_png(test::png_header_only(65536, 65536));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "image of 65536x65536 pixels needs 17179869184 bytes, more than the limit of 512 MiB");
  // 512 MiB exactly is allowed past the limit test (and then fails on the missing data).
  auto at_limit = decode_png(test::png_header_only(16384, 8192));
  // 16384 * 8192 * 4 is 536870912 bytes, exactly 512 MiB. Decoding must still fail, but the text
  // must not speak of the limit.
  ASSERT_FALSE(at_limit);
  EXPECT_EQ(at_limit.error().find("limit"), std::string::npos) << at_limit.error();
  // A PNG signature has eight bytes, so three of them must give an error and not a read past the
  // end.
  EXPECT_FALSE(decode_png(std::vector<std::uint8_t>{0x89, 'P', 'N'}));
}

TEST(CustomImageTest, loading_cleans_alpha_by_the_soft_alpha_rule) {
  // The alphas sit on the edges of both rules. With hard alpha, 1 and 127 fall to a fully zero
  // pixel and 128 rises to 255. With soft alpha, 1 and 127 stay as they are, and only the colour
  // under alpha 0 is cleared.
  Picture picture = Picture::filled(4, 1, 0, 0, 0, 0);
  picture.set(0, 0, 50, 60, 70, 0);
  picture.set(1, 0, 50, 60, 70, 1);
  picture.set(2, 0, 50, 60, 70, 127);
  picture.set(3, 0, 50, 60, 70, 128);
  CustomPackWriter pack;
  pack.sheet("p.png", picture);

  auto hard = load_sheet(pack.dir(), "p.png", false);
  ASSERT_TRUE(hard) << hard.error().display_text();
  EXPECT_FALSE(hard->soft_alpha);
  EXPECT_EQ(pixel_of(hard->rgba, 4, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(hard->rgba, 4, 1, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(hard->rgba, 4, 2, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(hard->rgba, 4, 3, 0), (Rgba{50, 60, 70, 255}));

  auto soft = load_sheet(pack.dir(), "p.png", true);
  ASSERT_TRUE(soft) << soft.error().display_text();
  EXPECT_TRUE(soft->soft_alpha);
  EXPECT_EQ(pixel_of(soft->rgba, 4, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(soft->rgba, 4, 1, 0), (Rgba{50, 60, 70, 1}));
  EXPECT_EQ(pixel_of(soft->rgba, 4, 2, 0), (Rgba{50, 60, 70, 127}));
}

TEST(CustomImageTest, load_pack_image_errors_name_the_file_and_the_pack_folder) {
  CustomPackWriter pack;
  auto missing = load_sheet(pack.dir(), "gone.png", false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            AssetError(AssetError::CustomPack{pack.dir().string(), "gone.png: No such file or directory"}));
}

TEST(CustomImageTest, jpeg_sheets_decode_to_opaque_rgba) {
  // Two halves, dark red on the left and light blue on the right, as colour and as grey.
  Picture picture = Picture::filled(32, 16, 200, 30, 40, 255);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 16; x < 32; ++x) picture.set(x, y, 60, 140, 230, 255);
  }
  CustomPackWriter pack;
  pack.file("colour.jpg", test::encode_jpeg(picture));
  pack.file("grey.jpeg", test::encode_jpeg(picture, test::JpegLayout::Gray));
  // The bytes choose the decoder: a PNG named .jpg reads as a PNG.
  pack.file("really_png.jpg", test::encode_png(picture));

  // JPEG is lossy, so each channel may be off by up to 3. The sampled points, x 4 and x 28, lie
  // well away from the colour edge at x 16, where the loss would be larger.
  const auto near = [](Rgba got, Rgba want) {
    for (std::size_t c = 0; c < 4; ++c) {
      if (std::abs(int{got[c]} - int{want[c]}) > 3) return false;
    }
    return true;
  };
  auto colour = load_sheet(pack.dir(), "colour.jpg", false);
  ASSERT_TRUE(colour) << colour.error().display_text();
  ASSERT_EQ(colour->width, 32u);
  ASSERT_EQ(colour->height, 16u);
  EXPECT_TRUE(near(pixel_of(colour->rgba, 32, 4, 8), Rgba{200, 30, 40, 255}));
  EXPECT_TRUE(near(pixel_of(colour->rgba, 32, 28, 8), Rgba{60, 140, 230, 255}));

  auto grey = load_sheet(pack.dir(), "grey.jpeg", true);
  ASSERT_TRUE(grey) << grey.error().display_text();
  // As with the grey PNG, the expected levels are the red values of the two halves, 200 and 60.
  // Alpha is 255 even with soft alpha on, since a JPEG has no alpha channel.
  EXPECT_TRUE(near(pixel_of(grey->rgba, 32, 4, 8), Rgba{200, 200, 200, 255}));
  EXPECT_TRUE(near(pixel_of(grey->rgba, 32, 28, 8), Rgba{60, 60, 60, 255}));

  auto png = load_sheet(pack.dir(), "really_png.jpg", false);
  ASSERT_TRUE(png) << png.error().display_text();
  // This comparison is exact because PNG is lossless.
  EXPECT_EQ(pixel_of(png->rgba, 32, 28, 8), (Rgba{60, 140, 230, 255}));

  // A JPEG cut short is refused with the decoder's reason after the name.
  std::vector<std::uint8_t> cut = test::encode_jpeg(picture);
  // The first third still begins with the JPEG start marker, so the bytes select the JPEG decoder
  // and the failure comes from the missing rest.
  cut.resize(cut.size() / 3);
  pack.file("cut.jpg", cut);
  auto broken = load_sheet(pack.dir(), "cut.jpg", false);
  ASSERT_FALSE(broken);
  // Finding the text at position 0 makes this a prefix check; what follows is the decoder's own
  // wording and is left open.
  EXPECT_EQ(broken.error().display_text().find("custom pack " + pack.dir().string() + ": cut.jpg: "), 0u)
      << broken.error().display_text();
}

// A sheet's name is taken by where it leads, not by how it is spelled.
TEST(CustomImageTest, sheet_names_inside_the_pack_folder_are_taken_however_spelled) {
  CustomPackWriter pack;
  pack.sheet("axe.png", Picture::filled(32, 32, 1, 2, 3, 255));
  pack.sheet("sub/sword.png", Picture::filled(32, 32, 1, 2, 3, 255));
  {
    // The file outside the pack is a valid image, so a refusal in the cases below can only come
    // from where it lies and not from its contents.
    const std::vector<std::uint8_t> bytes = test::encode_png(Picture::filled(32, 32, 1, 2, 3, 255));
    std::ofstream out(pack.root() / "outside.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::create_symlink(pack.root() / "outside.png", pack.dir() / "link_out.png");
  // A relative link target is resolved from the folder that holds the link, so this one stays
  // inside the pack.
  std::filesystem::create_symlink("sub/sword.png", pack.dir() / "link_in.png");
  // Links to folders: a ".." after one leaves the folder the link leads to, not the link's own.
  std::filesystem::create_directories(pack.root() / "far" / "away");
  // far_link leads to far/away, so far_link/../lure.png is far/lure.png on disk, though shortening
  // the name as text would give lure.png in the pack folder. The file must exist, or a reader that
  // followed the link would fail for another reason.
  std::filesystem::copy_file(pack.root() / "outside.png", pack.root() / "far" / "lure.png");
  std::filesystem::create_directory_symlink(pack.root() / "far" / "away", pack.dir() / "far_link");
  std::filesystem::create_directory_symlink("sub", pack.dir() / "sub_link");
  const std::string dir = pack.dir().string();
  const std::string outside = "the name leads outside the pack folder";

  struct Case {
    std::string name;
    std::string refusal;  // empty: the sheet loads
  };
  // A name outside the pack is refused as such even when nothing exists there, as with
  // /nowhere/else.png. The name axe.png/../axe.png fails although its text shortens to axe.png,
  // because a file cannot be passed through like a folder. The NUL case gives its length, 12,
  // since a string made from the bare literal would end at the NUL.
  const std::vector<Case> cases = {
      {"axe.png", ""},
      {"./axe.png", ""},
      {"sub/../axe.png", ""},
      {"sub/./sword.png", ""},
      {"sub//sword.png", ""},
      {dir + "/axe.png", ""},
      {dir + "/sub/../axe.png", ""},
      {"link_in.png", ""},
      {"sub_link/sword.png", ""},
      {"sub_link/../axe.png", ""},
      {"sub/../sub_link/./sword.png", ""},
      {"../outside.png", outside},
      {"sub/../../outside.png", outside},
      {(pack.root() / "outside.png").string(), outside},
      {"/nowhere/else.png", outside},
      {"link_out.png", outside},
      {"far_link/../lure.png", outside},
      {"axe.png/../axe.png", "Not a directory"},
      {"gone.png", "No such file or directory"},
      {std::string("axe.png\0.png", 12), "NUL characters are refused in names"},
      {"axe.bmp", "unsupported image format .bmp (sheets are .png or .jpg files)"},
  };
  for (const Case& c : cases) {
    auto loaded = load_sheet(pack.dir(), c.name, false);
    if (c.refusal.empty()) {
      // The message after << is evaluated only when the check fails, so error() is not called on a
      // loaded sheet.
      EXPECT_TRUE(loaded) << c.name << ": " << loaded.error().display_text();
    } else {
      ASSERT_FALSE(loaded) << c.name;
      // The error holds the pack folder as its path, and its message starts with the sheet's name
      // exactly as it was passed in, not as it was resolved.
      EXPECT_EQ(loaded.error(), AssetError(AssetError::CustomPack{dir, c.name + ": " + c.refusal})) << c.name;
    }
  }
}

TEST(CustomImageTest, check_pack_scale_takes_one_and_two_only) {
  EXPECT_TRUE(check_pack_scale("pack", "item 1", 1));
  EXPECT_TRUE(check_pack_scale("pack", "item 1", 2));
  // The refused values are the neighbours of the accepted range and the top of the byte. to_string
  // takes the byte as an int, so the message shows digits and not a character.
  for (const std::uint8_t scale : {0, 3, 255}) {
    auto result = check_pack_scale("pack", "creature 4", scale);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AssetError(AssetError::CustomPack{
                                  "pack", "creature 4: scale must be 1 or 2, got " + std::to_string(scale)}));
  }
}

TEST(CustomImageTest, cut_frames_takes_a_cell_bottom_row_first_right_to_left) {
  // 4 x 4 tiles; the cell of 2 x 2 tiles at column group 1, row group 1 covers tiles 2-3 x 2-3.
  const PackImage image = image_of(Picture::tiles(4, 4, 32), false);
  std::vector<PackSprite> out;
  // After the image come the two group numbers, the cell's width and height in tiles, and the
  // scale. Groups count in whole cells: group 1 of a cell 2 tiles wide starts at tile 2, which is
  // pixel 64.
  cut_frames(out, image, 1, 1, 2, 2, 1);
  ASSERT_EQ(out.size(), 4u);
  // The order is right to left within a row, then upwards, so the list starts at the bottom right
  // tile (3, 3) and ends at the top left tile (2, 2). Callers that index the sprites depend on
  // this order.
  EXPECT_EQ(pixel_of(out[0].rgba, 0, 0), rgba_of(test::tile_colour(3, 3)));
  EXPECT_EQ(pixel_of(out[1].rgba, 0, 0), rgba_of(test::tile_colour(2, 3)));
  EXPECT_EQ(pixel_of(out[2].rgba, 31, 31), rgba_of(test::tile_colour(3, 2)));
  EXPECT_EQ(pixel_of(out[3].rgba, 31, 31), rgba_of(test::tile_colour(2, 2)));
  for (const auto& sprite : out) EXPECT_FALSE(sprite.hi_res.has_value());

  cut_frames(out, image, 0, 0, 0, 2, 1);  // an empty cell appends nothing
  EXPECT_EQ(out.size(), 4u);
}

TEST(CustomImageTest, scale_two_keeps_the_tile_and_reduces_two_by_two_blocks) {
  const PackImage image = image_of(Picture::tiles(2, 1, 64), false);
  std::vector<PackSprite> out;
  // At scale 2 a tile is 64 pixels wide, so this 128x64 image holds two tiles, again with the
  // right one first.
  cut_frames(out, image, 0, 0, 2, 1, 2);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_TRUE(out[0].hi_res.has_value());
  // hi_res keeps the tile at full size with four bytes per pixel, while rgba holds its 32x32
  // reduction. A tile of a single colour keeps that colour through the averaging.
  ASSERT_EQ(out[0].hi_res->size(), 64u * 64 * 4);
  EXPECT_EQ(pixel_of(*out[0].hi_res, 64, 63, 63), rgba_of(test::tile_colour(1, 0)));
  EXPECT_EQ(pixel_of(out[0].rgba, 10, 10), rgba_of(test::tile_colour(1, 0)));
  EXPECT_EQ(pixel_of(out[1].rgba, 10, 10), rgba_of(test::tile_colour(0, 0)));
}

// Four source pixels and the one sprite pixel they must reduce to.
struct Block {
  const char* what;
  bool soft_alpha;
  std::array<Rgba, 4> pixels;  // top-left, top-right, bottom-left, bottom-right
  Rgba reduced;
};

TEST(CustomImageTest, two_by_two_reduction_follows_the_alpha_rule) {
  // Full coverage is an alpha sum of 4 * 255 = 1020, so hard alpha turns opaque from 510 on. The
  // soft case gives alpha (100 + 50) / 4 = 37 and red (200 * 100 + 100 * 50) / 150 = 166, both
  // rounded down. In the last case the alpha sum is 0, so there is no weight to divide by and the
  // pixel must come out as zeros.
  const std::vector<Block> blocks = {
      {"hard: two opaque pixels (sum 510) are opaque",
       false,
       {Rgba{200, 0, 0, 255}, Rgba{100, 0, 0, 255}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}},
       Rgba{150, 0, 0, 255}},
      {"hard: sum 509 is transparent",
       false,
       {Rgba{200, 0, 0, 255}, Rgba{100, 0, 0, 254}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}},
       Rgba{0, 0, 0, 0}},
      {"hard: one opaque pixel is transparent",
       false,
       {Rgba{200, 0, 0, 255}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}},
       Rgba{0, 0, 0, 0}},
      {"soft: alpha is the mean, colour alpha-weighted",
       true,
       {Rgba{200, 40, 0, 100}, Rgba{100, 40, 0, 50}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}},
       Rgba{166, 40, 0, 37}},
      {"soft: fully transparent block stays transparent",
       true,
       {Rgba{200, 0, 0, 0}, Rgba{100, 0, 0, 0}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}},
       Rgba{0, 0, 0, 0}},
  };
  for (const Block& block : blocks) {
    Picture picture = Picture::filled(64, 64, 0, 0, 0, 0);
    // These positions follow the order of Block::pixels. The block fills the top left corner, so
    // its result is sprite pixel (0, 0).
    const std::array<std::pair<int, int>, 4> at = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    for (std::size_t i = 0; i < 4; ++i) {
      const Rgba& p = block.pixels[i];
      picture.set(at[i].first, at[i].second, p[0], p[1], p[2], p[3]);
    }
    std::vector<PackSprite> out;
    cut_frames(out, image_of(picture, block.soft_alpha), 0, 0, 1, 1, 2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(pixel_of(out[0].rgba, 0, 0), block.reduced) << block.what;
  }
}

TEST(CustomImageTest, cutting_outside_the_image_is_a_broken_invariant) {
  const PackImage image = image_of(Picture::tiles(2, 1, 32), false);
  std::vector<PackSprite> out;
  // EXPECT_DEATH runs the call in a child process and matches its error output, because a bad cell
  // ends the program instead of returning an error. Group 1 of a cell 2 tiles wide starts at pixel
  // 64, just past the image's right edge.
  EXPECT_DEATH(cut_frames(out, image, 1, 0, 2, 1, 1), "lies outside the 64x32 image");
  EXPECT_DEATH(cut_frames(out, image, 0, 0, 1, 1, 3), "scale 1 or 2, got 3");
}

// Expects 64x64 art, which is one tile at scale 2. at(0) throws if the cut appended nothing.
PackSprite scale_two_sprite(const Picture& art, bool soft_alpha) {
  std::vector<PackSprite> out;
  cut_frames(out, image_of(art, soft_alpha), 0, 0, 1, 1, 2);
  return out.at(0);
}

TEST(CustomImageTest, half_display_scale_centres_the_art_at_half_size) {
  Picture art = Picture::filled(64, 64, 10, 20, 30, 255);
  art.set(0, 0, 250, 0, 0, 255);
  const PackSprite sprite = scale_two_sprite(art, false);
  // The last two arguments are the enlargement factor and the canvas side. Art of 64 pixels taken
  // once on a canvas of 128 covers half of it, from (128 - 64) / 2 = 32 to 95, and the checks
  // probe both sides of each edge.
  const PackSprite half = cut_sprite_tile(sprite, false, 1, 128);
  ASSERT_TRUE(half.hi_res.has_value());
  ASSERT_EQ(half.hi_res->size(), 128u * 128 * 4);
  EXPECT_EQ(pixel_of(*half.hi_res, 128, 31, 31), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(*half.hi_res, 128, 32, 32), (Rgba{250, 0, 0, 255}));
  EXPECT_EQ(pixel_of(*half.hi_res, 128, 95, 95), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixel_of(*half.hi_res, 128, 96, 96), (Rgba{0, 0, 0, 0}));
  // The 32x32 sprite: 16x16 at offset 8, each pixel the mean of a 2x2 block of the sprite.
  EXPECT_EQ(pixel_of(half.rgba, 7, 7), (Rgba{0, 0, 0, 0}));
  // Sprite pixel (0, 0) is already the mean of the red pixel and three others: (70, 15, 22).
  EXPECT_EQ(pixel_of(half.rgba, 8, 8), (Rgba{(70 + 3 * 10) / 4, (15 + 3 * 20) / 4, (22 + 3 * 30) / 4, 255}));
  // The 16 pixels from offset 8 end at 23, so 24 is already border.
  EXPECT_EQ(pixel_of(half.rgba, 23, 23), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixel_of(half.rgba, 24, 24), (Rgba{0, 0, 0, 0}));
}

TEST(CustomImageTest, three_quarter_display_scale_enlarges_by_three_on_a_256_canvas) {
  Picture art = Picture::filled(64, 64, 10, 20, 30, 255);
  art.set(63, 63, 0, 250, 0, 255);
  // Factor 3 turns 64 pixels into 192, three quarters of 256, centred from 32 to 223.
  const PackSprite three_quarters = cut_sprite_tile(scale_two_sprite(art, true), true, 3, 256);
  ASSERT_TRUE(three_quarters.hi_res.has_value());
  ASSERT_EQ(three_quarters.hi_res->size(), 256u * 256 * 4);
  EXPECT_EQ(pixel_of(*three_quarters.hi_res, 256, 31, 31), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(*three_quarters.hi_res, 256, 32, 32), (Rgba{10, 20, 30, 255}));
  // Art pixel 63 becomes a 3x3 square that starts at 32 + 63 * 3 = 221 and ends at 223, so both
  // ends of the square are checked.
  for (const std::size_t xy : {221, 223}) {
    EXPECT_EQ(pixel_of(*three_quarters.hi_res, 256, xy, xy), (Rgba{0, 250, 0, 255})) << xy;
  }
  EXPECT_EQ(pixel_of(*three_quarters.hi_res, 256, 224, 224), (Rgba{0, 0, 0, 0}));
  // 24x24 at offset 4.
  EXPECT_EQ(pixel_of(three_quarters.rgba, 3, 3), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_of(three_quarters.rgba, 4, 4), (Rgba{10, 20, 30, 255}));
  // Sprite pixel (31, 31) is (7, 77, 22); the last reduced pixel averages it with three plain ones.
  EXPECT_EQ(pixel_of(three_quarters.rgba, 27, 27), (Rgba{(7 + 30) / 4, (77 + 60) / 4, (22 + 90) / 4, 255}));
  EXPECT_EQ(pixel_of(three_quarters.rgba, 28, 28), (Rgba{0, 0, 0, 0}));
}

TEST(CustomImageTest, display_scale_shrinking_uses_the_alpha_threshold) {
  // Hard alpha: a 2x2 group of the sprite with one opaque pixel of four is below half coverage.
  Picture art = Picture::filled(64, 64, 0, 0, 0, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) art.set(x, y, 90, 90, 90, 255);  // sprite pixel (0, 0) opaque
  }
  const PackSprite hard = cut_sprite_tile(scale_two_sprite(art, false), false, 1, 128);
  // The group's alpha sum is 255, below the 510 needed, so the pixel vanishes.
  EXPECT_EQ(pixel_of(hard.rgba, 8, 8), (Rgba{0, 0, 0, 0}));
  const PackSprite soft = cut_sprite_tile(scale_two_sprite(art, true), true, 1, 128);
  // Soft alpha keeps the same group as 255 / 4 = 63. The colour stays 90 because transparent
  // pixels carry no weight.
  EXPECT_EQ(pixel_of(soft.rgba, 8, 8), (Rgba{90, 90, 90, 63}));
}

TEST(CustomImageTest, sprite_without_hi_res_passes_unchanged) {
  PackSprite sprite;
  // The fill also sets every alpha to 77, which the hard-alpha rule would clear, so equality shows
  // that neither resizing nor alpha cleaning ran.
  sprite.rgba.fill(77);
  EXPECT_EQ(cut_sprite_tile(sprite, false, 1, 128), sprite);
}

}  // namespace
}  // namespace kavra::assets
