// Loading the custom content pack: finding it, reading the manifest, every check with its exact
// message, the names of sheets staying inside the pack folder, and the cut batches.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "assets/custom_pack.hpp"
#include "tests/support/custom_pack_writer.hpp"

namespace kavra::assets {
namespace {

namespace fs = std::filesystem;
using test::CustomPackWriter;
using test::Picture;

// A failed load's CustomPack message, after checking that it names the pack folder.
std::string pack_message(const CustomPackWriter& pack) {
  auto loaded = load_custom_pack(pack.dir());
  // The replies in brackets are not texts the loader is expected to give, so a comparison with a
  // real message fails and shows what happened instead.
  if (loaded) return "(loaded)";
  const auto* error = loaded.error().get_if<AssetError::CustomPack>();
  if (error == nullptr) return "(not a CustomPack error: " + loaded.error().debug_text() + ")";
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns a string.
  EXPECT_EQ(error->path, pack.dir().string());
  return error->message;
}

void expect_colour(const SpritePixels& rgba, std::size_t x, std::size_t y, test::TileColour c) {
  // Pixels lie row by row, 32 to a row and 4 bytes each: pixel (5, 5) starts at byte (5 * 32 + 5)
  // * 4 = 660.
  const std::uint8_t* p = rgba.data() + (y * 32 + x) * 4;
  EXPECT_EQ(p[0], c.r);
  EXPECT_EQ(p[1], c.g);
  EXPECT_EQ(p[2], c.b);
  EXPECT_EQ(p[3], c.a);
}

TEST(CustomPackTest, no_manifest_means_no_pack) {
  CustomPackWriter pack;
  {
    // Having no pack is a normal outcome: the load succeeds and holds an empty optional. The three
    // blocks check this for a missing folder, a missing manifest and a manifest name taken by a
    // folder.
    auto loaded = load_custom_pack(pack.dir() / "missing-folder");
    ASSERT_TRUE(loaded) << loaded.error().debug_text();
    EXPECT_FALSE(loaded->has_value());
  }
  {
    auto loaded = load_custom_pack(pack.dir());  // a folder without items.toml
    ASSERT_TRUE(loaded) << loaded.error().debug_text();
    EXPECT_FALSE(loaded->has_value());
  }
  // This has to come after the block above, which needs the folder to have no items.toml at all.
  fs::create_directories(pack.dir() / "items.toml");
  {
    auto loaded = load_custom_pack(pack.dir());  // items.toml is a folder
    ASSERT_TRUE(loaded) << loaded.error().debug_text();
    EXPECT_FALSE(loaded->has_value());
  }
}

TEST(CustomPackTest, empty_manifest_gives_an_empty_pack) {
  CustomPackWriter pack;
  pack.manifest("");
  auto loaded = load_custom_pack(pack.dir());
  ASSERT_TRUE(loaded) << loaded.error().debug_text();
  // A manifest that exists but defines nothing still counts as a pack, unlike a missing one, so
  // here the optional has a value.
  ASSERT_TRUE(loaded->has_value());
  const CustomPack& result = **loaded;
  EXPECT_EQ(result.dir, pack.dir());
  EXPECT_EQ(result.manifest, Manifest{});
  EXPECT_TRUE(result.sprite_batches.empty());
}

TEST(CustomPackTest, manifest_that_is_there_but_not_readable_text_is_an_io_error) {
  CustomPackWriter pack;
  // The bytes FF and FE cannot occur in UTF-8 text, so the file can be opened and read but not
  // accepted as text.
  pack.manifest("[[item]]\nname = \"\xff\xfe\"\n");
  auto loaded = load_custom_pack(pack.dir());
  ASSERT_FALSE(loaded);
  // Trouble with reading the manifest is reported as Io, with the full path of the file, while bad
  // content is reported as CustomPack with the path of the folder.
  const auto* io = loaded.error().get_if<AssetError::Io>();
  ASSERT_NE(io, nullptr) << loaded.error().debug_text();
  EXPECT_EQ(io->path, (pack.dir() / "items.toml").string());
  EXPECT_EQ(io->source.message(), "the file is not valid UTF-8 text");
  EXPECT_EQ(loaded.error().display_text(),
            "I/O error reading " + (pack.dir() / "items.toml").string() + ": the file is not valid UTF-8 text");

  if (::geteuid() != 0) {  // the superuser reads whatever the mode says
    CustomPackWriter locked;
    locked.manifest("");
    // Without read permission the file is still there, so the loader must report an error and not
    // treat the pack as absent.
    fs::permissions(locked.dir() / "items.toml", fs::perms::none);
    auto denied = load_custom_pack(locked.dir());
    ASSERT_FALSE(denied);
    ASSERT_TRUE(denied.error().is<AssetError::Io>()) << denied.error().debug_text();
    EXPECT_EQ(denied.error().get_if<AssetError::Io>()->source, std::errc::permission_denied);
  }
}

TEST(CustomPackTest, manifest_refused_by_the_reader_is_a_pack_error_starting_with_the_file_name) {
  CustomPackWriter pack;
  pack.manifest("[[item]]\nclient_id = 600\nsprite = \"a.png\"\nscale = 300\n");
  const std::string message = pack_message(pack);
  // rfind with position 0 can match only at the start, so this tests a prefix. The value 300
  // begins in column 9 because "scale = " takes eight characters.
  EXPECT_EQ(message.rfind("items.toml: line 4, column 9\n", 0), 0u) << message;
  EXPECT_NE(message.find("4 | scale = 300"), std::string::npos) << message;

  // An unknown key and, below, an integer where a boolean belongs are both refused. Only the file
  // name prefix is fixed here; the rest of the text is left to the reader.
  pack.manifest("[[item]]\nclient_id = 600\nsprite = \"a.png\"\nwrong_key = 1\n");
  EXPECT_EQ(pack_message(pack).rfind("items.toml: ", 0), 0u);

  pack.manifest("[[item]]\nclient_id = 600\nsprite = \"a.png\"\nstackable = 1\n");
  EXPECT_EQ(pack_message(pack).rfind("items.toml: ", 0), 0u);
}

TEST(CustomPackTest, complete_example_pack_is_checked_and_cut_in_manifest_order) {
  CustomPackWriter pack;
  pack.example();
  auto loaded = load_custom_pack(pack.dir());
  ASSERT_TRUE(loaded) << loaded.error().display_text();
  ASSERT_TRUE(loaded->has_value());
  const CustomPack& result = **loaded;
  ASSERT_EQ(result.manifest.item.size(), 3u);
  ASSERT_EQ(result.manifest.creature.size(), 1u);
  ASSERT_EQ(result.manifest.override.size(), 1u);
  // One batch per definition: three items, then one creature, then one override, wherever they
  // stand in the manifest.
  ASSERT_EQ(result.sprite_batches.size(), 5u);

  // Item 600: two frames side by side, frame 0 first.
  const auto& axe = result.sprite_batches[0];
  ASSERT_EQ(axe.size(), 2u);
  expect_colour(axe[0].rgba, 0, 0, test::tile_colour(0, 0, 1));
  // (31, 31) is the last pixel of the sprite, so together with (0, 0) above it shows that the cut
  // falls on the tile borders.
  expect_colour(axe[1].rgba, 31, 31, test::tile_colour(1, 0, 1));
  EXPECT_FALSE(axe[0].hi_res.has_value());

  // Item 603: 2x1 tiles at scale 2: the right-most tile first, each with its 64x64 image.
  const auto& banner = result.sprite_batches[1];
  ASSERT_EQ(banner.size(), 2u);
  // The tile in column 1 comes before the one in column 0. The merge uses this order as it stands,
  // so a change here would swap the halves of wide items.
  expect_colour(banner[0].rgba, 5, 5, test::tile_colour(1, 0, 2));
  expect_colour(banner[1].rgba, 5, 5, test::tile_colour(0, 0, 2));
  ASSERT_TRUE(banner[0].hi_res.has_value());
  EXPECT_EQ(banner[0].hi_res->size(), 64u * 64 * 4);

  // Item 604: display scale 0.5: the art in the middle half of a 128-pixel canvas and of the sprite.
  const auto& gem = result.sprite_batches[2];
  ASSERT_EQ(gem.size(), 1u);
  ASSERT_TRUE(gem[0].hi_res.has_value());
  EXPECT_EQ(gem[0].hi_res->size(), 128u * 128 * 4);
  // The middle half of 32 pixels is 8 .. 23. Pixels 7 and 24 lie just outside it and must be fully
  // transparent, which pins both edges.
  expect_colour(gem[0].rgba, 8, 8, test::tile_colour(0, 0, 3));
  expect_colour(gem[0].rgba, 7, 7, {0, 0, 0, 0});
  expect_colour(gem[0].rgba, 23, 23, test::tile_colour(0, 0, 3));
  expect_colour(gem[0].rgba, 24, 24, {0, 0, 0, 0});

  // Creature 5: per walk frame and direction, the sheet's cell and then the mask's.
  const auto& knight = result.sprite_batches[3];
  ASSERT_EQ(knight.size(), 3u * 4 * 2);
  for (std::uint32_t frame = 0; frame < 3; ++frame) {
    for (std::uint32_t direction = 0; direction < 4; ++direction) {
      // Two sprites per direction and four directions per frame: frame 2, direction 3 gives (2 * 4
      // + 3) * 2 = 22, with its mask at 23, the last of the 24.
      const std::size_t at = (frame * 4 + direction) * 2;
      // In a creature sheet the walk frames are the columns and the directions are the rows. The
      // last argument, 4 or 5, tells the sheet from the mask.
      expect_colour(knight[at].rgba, 0, 0, test::tile_colour(frame, direction, 4));
      expect_colour(knight[at + 1].rgba, 0, 0, test::tile_colour(frame, direction, 5));
    }
  }

  const auto& shield = result.sprite_batches[4];
  ASSERT_EQ(shield.size(), 1u);
  expect_colour(shield[0].rgba, 16, 16, test::tile_colour(0, 0, 6));
}

TEST(CustomPackTest, creature_without_mask_gets_twelve_tiles_for_three_walk_frames) {
  CustomPackWriter pack;
  pack.manifest("[[creature]]\nlooktype = 9\nsprite = \"c.png\"\n");
  // Three columns of walk frames and four rows of directions at 32 pixels: a 96x128 sheet.
  pack.sheet("c.png", Picture::tiles(3, 4, 32));
  auto loaded = load_custom_pack(pack.dir());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ((*loaded)->sprite_batches.at(0).size(), 12u);
}

// One manifest that must be refused. The sheets are written into the pack folder under their map
// keys, and `message` is the full text expected, not a part of it.
struct Check {
  // Also becomes the name of the generated test, so the texts must still differ once their
  // punctuation has turned into underscores.
  const char* what;
  std::string manifest;
  std::map<std::string, Picture> sheets;
  std::string message;
};

// A sheet in one opaque colour, for cases where only the size of the picture matters.
Picture blank(std::uint32_t width, std::uint32_t height) { return Picture::filled(width, height, 9, 9, 9, 255); }

constexpr const char* k_slot_message =
    "item 5000: slot must be one of [\"head\", \"body\", \"legs\", \"feet\", \"backpack\", \"two-handed\", "
    "\"right-hand\", \"left-hand\", \"necklace\", \"ring\", \"ammo\", \"hand\"], got \"Head\"";
constexpr const char* k_display_scale_message =
    "item 5000: display_scale must be 1.0 (the whole tile), 0.75 or 0.5 (for one-tile art with scale = 2), got ";

// The refused manifests. Most rows break a single rule and keep the rest valid, so that no other
// check can answer first. Rows that break two rules are there to fix which check comes first.
std::vector<Check> checks() {
  const std::string item = "[[item]]\nclient_id = 5000\nsprite = \"axe.png\"\n";
  // Further keys go at the end, which keeps them inside the same [[item]] table.
  const auto with = [&](const std::string& extra) { return item + extra; };
  // The sizes that fit one 1x1 frame: 32x32 at scale 1 and, below, 64x64 at scale 2. With a
  // fitting sheet, a row fails on the value it is about and not on the picture.
  const std::map<std::string, Picture> axe = {{"axe.png", blank(32, 32)}};
  const std::map<std::string, Picture> axe2x = {{"axe.png", blank(64, 64)}};
  // Needed sizes are tiles * frames * 32 * scale wide: 2 frames of one tile need 64 pixels, and 2
  // tiles at scale 2 need 128. An empty sheet map with a message about a value shows that the
  // value is checked first, or the missing file would be reported. The row with a NUL builds its
  // text with an explicit length, 7 + 1 + 4 = 12, because a plain literal would end at the NUL.
  return {
      {"frames 0 is tested before the sheet is opened",
       with("frames = 0\n"),
       {},
       "item 5000: frames/tiles must be at least 1"},
      {"tiles width 0", with("tiles = [0, 1]\n"), axe, "item 5000: frames/tiles must be at least 1"},
      {"tiles height 0", with("tiles = [1, 0]\n"), axe, "item 5000: frames/tiles must be at least 1"},
      {"scale 3 before the sheet", with("scale = 3\n"), {}, "item 5000: scale must be 1 or 2, got 3"},
      {"scale 0", with("scale = 0\n"), axe, "item 5000: scale must be 1 or 2, got 0"},
      {"missing sheet", with(""), {}, "axe.png: No such file or directory"},
      {"sheet one pixel too wide",
       with("frames = 2\n"),
       {{"axe.png", blank(65, 32)}},
       "item 5000: axe.png is 65x32, but 2 frame(s) of 1x1 tiles at 32px need 64x32"},
      {"scale 2 sheet of scale 1 size",
       with("tiles = [2, 1]\nscale = 2\n"),
       {{"axe.png", blank(64, 32)}},
       "item 5000: axe.png is 64x32, but 1 frame(s) of 2x1 tiles at 64px need 128x64"},
      {"light level 0", with("light = [0, 100]\n"), axe, "item 5000: light must be [1..=8, 0..=215], got [0, 100]"},
      {"light level 9", with("light = [9, 0]\n"), axe, "item 5000: light must be [1..=8, 0..=215], got [9, 0]"},
      {"light colour 216", with("light = [1, 216]\n"), axe, "item 5000: light must be [1..=8, 0..=215], got [1, 216]"},
      {"slot with a capital", with("slot = \"Head\"\n"), axe, k_slot_message},
      {"capacity without container", with("capacity = 20\n"), axe,
       "item 5000: capacity needs container = true and 1..=255, got 20"},
      {"capacity 0", with("capacity = 0\ncontainer = true\n"), axe,
       "item 5000: capacity needs container = true and 1..=255, got 0"},
      {"capacity 256", with("capacity = 256\ncontainer = true\n"), axe,
       "item 5000: capacity needs container = true and 1..=255, got 256"},
      {"display scale with scale 1", with("display_scale = 0.5\n"), axe,
       "item 5000: display_scale must be 1.0 (the whole tile), 0.75 or 0.5 (for one-tile art with scale = 2), "
       "got 0.5"},
      {"display scale on two tiles",
       with("display_scale = 0.5\nscale = 2\ntiles = [2, 1]\n"),
       {{"axe.png", blank(128, 64)}},
       "item 5000: display_scale must be 1.0 (the whole tile), 0.75 or 0.5 (for one-tile art with scale = 2), "
       "got 0.5"},
      {"display scale 0.6", with("display_scale = 0.6\nscale = 2\n"), axe2x,
       "item 5000: display_scale must be 1.0 (the whole tile), 0.75 or 0.5 (for one-tile art with scale = 2), "
       "got 0.6"},
      {"display scale 2 written as an integer", with("display_scale = 2\nscale = 2\n"), axe2x,
       "item 5000: display_scale must be 1.0 (the whole tile), 0.75 or 0.5 (for one-tile art with scale = 2), "
       "got 2"},
      {"frame_ms 49", with("frame_ms = 49\n"), axe, "item 5000: frame_ms must be 50..=10000, got 49"},
      {"frame_ms 10001", with("frame_ms = 10001\n"), axe, "item 5000: frame_ms must be 50..=10000, got 10001"},
      {"light is tested before slot", with("slot = \"Head\"\nlight = [0, 0]\n"), axe,
       "item 5000: light must be [1..=8, 0..=215], got [0, 0]"},
      {"creature walk_frames 0",
       "[[creature]]\nlooktype = 7\nsprite = \"knight.png\"\nwalk_frames = 0\n",
       {},
       "creature 7: walk_frames/tiles must be at least 1"},
      {"creature scale 3",
       "[[creature]]\nlooktype = 7\nsprite = \"knight.png\"\nscale = 3\n",
       {},
       "creature 7: scale must be 1 or 2, got 3"},
      {"creature sheet of wrong size",
       "[[creature]]\nlooktype = 7\nsprite = \"knight.png\"\n",
       {{"knight.png", blank(96, 96)}},
       "creature 7: knight.png is 96x96, but 3 walk frame(s) x 4 directions of 1x1 tiles at 32px need 96x128"},
      {"mask of another size",
       "[[creature]]\nlooktype = 7\nsprite = \"knight.png\"\nmask = \"mask.png\"\n",
       {{"knight.png", blank(96, 128)}, {"mask.png", blank(96, 64)}},
       "creature 7: mask mask.png is 96x64, must match knight.png (96x128)"},
      {"missing mask",
       "[[creature]]\nlooktype = 7\nsprite = \"knight.png\"\nmask = \"mask.png\"\n",
       {{"knight.png", blank(96, 128)}},
       "mask.png: No such file or directory"},
      {"override frames 0",
       "[[override]]\nclient_id = 100\nsprite = \"shield.png\"\nframes = 0\n",
       {},
       "override 100: frames/tiles must be at least 1"},
      {"override scale 3",
       "[[override]]\nclient_id = 100\nsprite = \"shield.png\"\nscale = 3\n",
       {},
       "override 100: scale must be 1 or 2, got 3"},
      {"override sheet of wrong size",
       "[[override]]\nclient_id = 100\nsprite = \"shield.png\"\n",
       {{"shield.png", blank(32, 64)}},
       "override 100: shield.png is 32x64, but 1 frame(s) of 1x1 tiles at 32px need 32x32"},
      {"name with ..",
       "[[item]]\nclient_id = 5000\nsprite = \"../outside.png\"\n",
       {},
       "../outside.png: the name leads outside the pack folder"},
      {"name holding a NUL character", "[[item]]\nclient_id = 5000\nsprite = \"axe.png\\u0000.png\"\n", axe,
       std::string("axe.png\0.png", 12) + ": NUL characters are refused in names"},
      {"absolute name",
       "[[item]]\nclient_id = 5000\nsprite = \"/etc/passwd.png\"\n",
       {},
       "/etc/passwd.png: the name leads outside the pack folder"},
      {"unsupported format",
       "[[item]]\nclient_id = 5000\nsprite = \"axe.bmp\"\n",
       {},
       "axe.bmp: unsupported image format .bmp (sheets are .png or .jpg files)"},
      {"no extension",
       "[[item]]\nclient_id = 5000\nsprite = \"axe\"\n",
       {},
       "axe: the image format cannot be told from the name (sheets are .png or .jpg files)"},
      {"the first failing definition ends the load",
       "[[item]]\nclient_id = 5000\nsprite = \"axe.png\"\nframes = 0\n[[item]]\nclient_id = 5001\nscale = 9\n"
       "sprite = \"x.png\"\n",
       {},
       "item 5000: frames/tiles must be at least 1"},
      {"an override fails only after every item and creature passed",
       "[[override]]\nclient_id = 100\nsprite = \"shield.png\"\nframes = 0\n"
       "[[item]]\nclient_id = 5000\nsprite = \"axe.png\"\n"
       "[[creature]]\nlooktype = 7\nsprite = \"knight.png\"\nwalk_frames = 0\n",
       axe, "creature 7: walk_frames/tiles must be at least 1"},
  };
}

// Adds nothing to the gtest base; it exists to tie the test body below to the rows of checks().
class CustomPackCheckTest : public ::testing::TestWithParam<Check> {};

TEST_P(CustomPackCheckTest, is_refused_with_its_exact_message) {
  const Check& c = GetParam();
  CustomPackWriter pack;
  pack.manifest(c.manifest);
  for (const auto& [name, picture] : c.sheets) pack.sheet(name, picture);
  // If the pack loads after all, the left side is "(loaded)", so a check that stopped refusing
  // shows up here as well.
  EXPECT_EQ(pack_message(pack), c.message) << c.what;
}

// gtest accepts only letters, digits and underscores in the names of generated tests, so "light
// level 0" becomes light_level_0.
INSTANTIATE_TEST_SUITE_P(Cases, CustomPackCheckTest, ::testing::ValuesIn(checks()), [](const auto& info) {
  std::string name = info.param.what;
  for (char& c : name) {
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

// One manifest that must load: `extra` is added to a basic item, and `sheet` has to have the size
// which those keys call for.
struct Pass {
  const char* what;
  const char* extra;
  Picture sheet;
};

TEST(CustomPackTest, values_on_the_edges_of_their_ranges_pass) {
  // The counterpart to checks(): light 8 and 215 pass where 9 and 216 are refused, and frame_ms 50
  // and 10000 pass where 49 and 10001 are refused. A limit moved by one breaks a row on one side
  // or the other.
  const std::vector<Pass> passes = {
      {"light [8, 215]", "light = [8, 215]\n", blank(32, 32)},
      {"light [1, 0]", "light = [1, 0]\n", blank(32, 32)},
      {"slot hand", "slot = \"hand\"\n", blank(32, 32)},
      {"slot two-handed", "slot = \"two-handed\"\n", blank(32, 32)},
      {"capacity 255 in a container", "capacity = 255\ncontainer = true\n", blank(32, 32)},
      {"capacity 1 in a container", "capacity = 1\ncontainer = true\n", blank(32, 32)},
      {"display scale 1.0 at scale 1", "display_scale = 1.0\n", blank(32, 32)},
      {"display scale 0.75 at scale 2", "display_scale = 0.75\nscale = 2\n", blank(64, 64)},
      {"frame_ms 50", "frame_ms = 50\n", blank(32, 32)},
      {"frame_ms 10000", "frame_ms = 10000\n", blank(32, 32)},
      {"upper-case extension", "", blank(32, 32)},
  };
  for (const Pass& p : passes) {
    // A new writer for each row, so that no sheet from an earlier row can stand in for a missing
    // one.
    CustomPackWriter pack;
    // This row is found by its text, so the string here and the one in the table must be changed
    // together.
    const bool upper = std::string_view(p.what) == "upper-case extension";
    const std::string sheet = upper ? "AXE.PNG" : "axe.png";
    pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"" + sheet + "\"\n" + p.extra);
    pack.sheet(sheet, p.sheet);
    auto loaded = load_custom_pack(pack.dir());
    ASSERT_TRUE(loaded) << p.what << ": " << loaded.error().display_text();
    ASSERT_TRUE(loaded->has_value()) << p.what;
    // Each row describes one frame of one tile, hence a single sprite.
    EXPECT_EQ((*loaded)->sprite_batches.at(0).size(), 1u) << p.what;
  }
}

TEST(CustomPackTest, display_scale_one_changes_nothing) {
  CustomPackWriter plain;
  plain.manifest("[[item]]\nclient_id = 5000\nsprite = \"a.png\"\nscale = 2\n");
  // At scale 2 a tile takes 64 pixels, so this sheet is exactly one tile. The second pack gets the
  // same picture and differs only in the display_scale key.
  plain.sheet("a.png", Picture::tiles(1, 1, 64));
  CustomPackWriter scaled;
  scaled.manifest("[[item]]\nclient_id = 5000\nsprite = \"a.png\"\nscale = 2\ndisplay_scale = 1.0\n");
  scaled.sheet("a.png", Picture::tiles(1, 1, 64));
  auto a = load_custom_pack(plain.dir());
  auto b = load_custom_pack(scaled.dir());
  ASSERT_TRUE(a && a->has_value() && b && b->has_value());
  EXPECT_EQ((*a)->sprite_batches, (*b)->sprite_batches);
}

TEST(CustomPackTest, sheet_names_may_not_lead_out_of_the_pack_folder) {
  CustomPackWriter pack;
  // A file beside the pack folder, reachable only through a link.
  const fs::path outside = pack.root() / "outside.png";
  {
    // A second writer serves only to produce a real PNG outside the first pack. With a valid
    // picture of the right size, the place it leads to is the one reason left to refuse it.
    CustomPackWriter scratch;
    scratch.sheet("x.png", blank(32, 32));
    fs::copy_file(scratch.dir() / "x.png", outside);
  }
  // Two ways out without ".." in the name: here the file itself is a link, and on the next line a
  // folder on the way to it is one. Looking at the text of the name alone would miss both.
  fs::create_symlink(outside, pack.dir() / "link.png");
  fs::create_directory_symlink(pack.root(), pack.dir() / "up");
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"link.png\"\n");
  EXPECT_EQ(pack_message(pack), "link.png: the name leads outside the pack folder");
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"up/outside.png\"\n");
  EXPECT_EQ(pack_message(pack), "up/outside.png: the name leads outside the pack folder");

  // A link that stays inside the folder is fine.
  pack.sheet("real.png", blank(32, 32));
  // A relative link target is resolved from the folder that holds the link, so alias.png leads to
  // real.png beside it.
  fs::create_symlink("real.png", pack.dir() / "alias.png");
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"alias.png\"\n");
  auto loaded = load_custom_pack(pack.dir());
  ASSERT_TRUE(loaded) << loaded.error().display_text();
  EXPECT_TRUE(loaded->has_value());
}

TEST(CustomPackTest, manifest_that_leads_out_of_the_pack_folder_is_refused_unread) {
  CustomPackWriter pack;
  // A file beside the pack folder whose lines must not reach the error text.
  const fs::path outside = pack.root() / "private.txt";
  {
    std::ofstream out(outside);
    out << "password = hunter2\n";
  }
  fs::create_symlink(outside, pack.dir() / "items.toml");
  auto loaded = load_custom_pack(pack.dir());
  ASSERT_FALSE(loaded);
  // The whole error is compared, so nothing from the linked file can be part of it. The kind
  // matters too: this is a CustomPack error, not the Io error of an unreadable manifest.
  EXPECT_EQ(loaded.error(), AssetError(AssetError::CustomPack{pack.dir().string(),
                                                              "items.toml: the name leads outside the pack folder"}))
      << loaded.error().display_text();

  // A manifest linked from inside the folder is read as usual.
  CustomPackWriter inside;
  inside.file("real.toml", std::string_view(""));
  // Links as such are allowed for the manifest, as they are for sheets; what counts is where they
  // end.
  fs::create_symlink("real.toml", inside.dir() / "items.toml");
  auto read = load_custom_pack(inside.dir());
  ASSERT_TRUE(read) << read.error().display_text();
  EXPECT_TRUE(read->has_value());
}

TEST(CustomPackTest, sheets_must_be_regular_png_files_of_bounded_size) {
  CustomPackWriter pack;
  // The name has an accepted extension, so the refusal must come from the kind of file.
  fs::create_directories(pack.dir() / "folder.png");
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"folder.png\"\n");
  EXPECT_EQ(pack_message(pack), "folder.png: not a regular file");

  // Opening a pipe for reading normally waits until something opens it for writing. If the kind of
  // file were not checked first, this test could hang instead of failing.
  ASSERT_EQ(::mkfifo((pack.dir() / "pipe.png").c_str(), 0600), 0);
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"pipe.png\"\n");
  EXPECT_EQ(pack_message(pack), "pipe.png: not a regular file");

  // A regular file with the right extension gets past the checks above and is stopped by its first
  // bytes.
  pack.file("text.png", std::string_view("just some text"));
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"text.png\"\n");
  EXPECT_EQ(pack_message(pack), "text.png: not a PNG image (bad signature)");

  // 20000 * 20000 pixels * 4 bytes = 1600000000, while 512 MiB is 536870912. The file holds no
  // more than a header, so the limit is applied to the size stated there and not to pixels already
  // read.
  pack.file("huge.png", test::png_header_only(20000, 20000));
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"huge.png\"\n");
  EXPECT_EQ(pack_message(pack),
            "huge.png: image of 20000x20000 pixels needs 1600000000 bytes, more than the limit of 512 MiB");

  // Here the stated size is fine but the pixel data is missing. Only the sheet name at the start
  // is checked, which leaves the wording of the decoder's message open.
  pack.file("cut.png", test::png_header_only(32, 32));
  pack.manifest("[[item]]\nclient_id = 5000\nsprite = \"cut.png\"\n");
  const std::string message = pack_message(pack);
  EXPECT_EQ(message.rfind("cut.png: ", 0), 0u) << message;
}

TEST(CustomPackTest, check_custom_pack_takes_sheets_from_the_given_source) {
  auto manifest = parse_manifest("[[item]]\nclient_id = 5000\nsprite = \"any.png\"\nsoft_alpha = true\n");
  ASSERT_TRUE(manifest);
  // Records the calls to the source. The comparison below then shows that the sheet was asked for
  // exactly once and that soft_alpha came through from the manifest.
  std::vector<std::pair<std::string, bool>> asked;
  const PackImageSource images = [&](std::string_view name, bool soft_alpha) -> AssetResult<PackImage> {
    asked.emplace_back(std::string(name), soft_alpha);
    // 32 * 32 * 4 bytes of opaque white, the size that one frame of one tile at scale 1 needs.
    // Another size would fail the sheet check.
    return PackImage{std::vector<std::uint8_t>(32 * 32 * 4, 255), 32, 32, soft_alpha};
  };
  // No folder of this name is set up: with the manifest already parsed and the images coming from
  // the callback, the path is just carried into the result.
  auto pack = check_custom_pack("somewhere", *manifest, images);
  ASSERT_TRUE(pack) << pack.error().display_text();
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"any.png", true}}));
  EXPECT_EQ(pack->dir, fs::path("somewhere"));
  EXPECT_EQ(pack->sprite_batches.size(), 1u);
}

}  // namespace
}  // namespace kavra::assets
