// The toolkit's fonts, the built-in icon families and the item-sprite look-ups, without a GPU.
#include "app/shell/ui_setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/gpu_resources.hpp"
#include "core/fatal.hpp"
#include "tests/support/sprite_ids.hpp"
#include "ui/builtin_fonts.hpp"

namespace kavra::app {
namespace {

// ---------------------------------------------------------------------------------------------
// Fonts

TEST(UiFontsTest, ordinary_text_is_lato_and_the_display_family_is_oldenburg_then_lato) {
  // ImGui::GetIO reads the current ImGui context, so this call has to come first. The returned
  // handle is held to the end of the test because io and the font pointers belong to that context.
  SharedUiContext context = make_ui_context();
  ImGuiIO& io = ImGui::GetIO();
  // Glyph tables are filled when the atlas is built, and the FindGlyphNoFallback check at the end
  // depends on them.
  ASSERT_TRUE(io.Fonts->Build());
  const UiFonts& fonts = context->fonts;
  ASSERT_NE(fonts.proportional, nullptr);
  ASSERT_NE(fonts.display, nullptr);
  EXPECT_EQ(io.FontDefault, fonts.proportional);

  // Proportional: Lato first, then the toolkit's default font merged in behind it.
  ASSERT_GE(fonts.proportional->ConfigDataCount, 2);
  EXPECT_STREQ(fonts.proportional->ConfigData[0].Name, "Lato");
  // The name is just a label, so the byte count is compared with the embedded TTF as well, which
  // ties the entry to the right font data.
  EXPECT_EQ(fonts.proportional->ConfigData[0].FontDataSize, static_cast<int>(ui::lato_font().ttf.size()));
  // A merged source adds its glyphs to the font before it instead of starting a new font, so a
  // letter missing from the first source is taken from the second.
  EXPECT_TRUE(fonts.proportional->ConfigData[1].MergeMode);

  // Display: Oldenburg first, then Lato merged in behind it for the letters Oldenburg lacks.
  ASSERT_EQ(fonts.display->ConfigDataCount, 2);
  EXPECT_STREQ(fonts.display->ConfigData[0].Name, "Oldenburg");
  EXPECT_EQ(fonts.display->ConfigData[0].FontDataSize, static_cast<int>(ui::oldenburg_font().ttf.size()));
  EXPECT_STREQ(fonts.display->ConfigData[1].Name, "Lato");
  EXPECT_TRUE(fonts.display->ConfigData[1].MergeMode);

  ASSERT_EQ(fonts.body->ConfigDataCount, 1);
  EXPECT_STREQ(fonts.body->ConfigData[0].Name, "Lato");
  ASSERT_NE(fonts.monospace, nullptr);
  EXPECT_NE(fonts.monospace, fonts.proportional);
  // The ordinary look-up would hand back a substitute glyph for a missing letter. This variant
  // returns null instead, so the check proves that 'A' itself is there.
  EXPECT_NE(fonts.proportional->FindGlyphNoFallback('A'), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Icons

TEST(UiIconsTest, each_family_has_its_count_and_size) {
  struct Case {
    render::IconFamily family;
    std::size_t count;
    std::uint32_t side;
  };
  using render::IconFamily;
  // One icon rule, k_condition_icons, serves for the whole table. The rule decides about
  // premultiplying and supplies the error text, and neither changes how many pictures come out or
  // how large they are.
  for (const Case& c : {Case{IconFamily::SlotPlaceholder, 10, 34}, Case{IconFamily::Condition, 8, 18},
                        Case{IconFamily::MinimapFlag, 10, 11}, Case{IconFamily::CombatControl, 12, 32},
                        Case{IconFamily::Vip, 10, 64}, Case{IconFamily::CreatureMarker, 15, 11}}) {
    const std::vector<DecodedPng> pictures = decode_icon_family(render::icon_family(c.family), k_condition_icons);
    ASSERT_EQ(pictures.size(), c.count) << int(c.family);
    for (const DecodedPng& picture : pictures) {
      EXPECT_EQ(picture.width, c.side) << int(c.family);
      EXPECT_EQ(picture.height, c.side) << int(c.family);
      // Four bytes a pixel with no row padding: a side of 34 gives 34 x 34 x 4 = 4624 bytes.
      EXPECT_EQ(picture.pixels.size(), std::size_t{c.side} * c.side * 4) << int(c.family);
    }
  }
}

TEST(UiIconsTest, only_skulls_and_shields_are_premultiplied) {
  const auto markers = render::icon_family(render::IconFamily::CreatureMarker);
  // The same pictures are decoded under two rules, one that premultiplies and one that does not,
  // so a difference between the results comes from the rule and not from the source images.
  const std::vector<DecodedPng> premultiplied = decode_icon_family(markers, k_creature_marker_icons);
  const std::vector<DecodedPng> straight = decode_icon_family(markers, k_vip_icons);
  // The loop below indexes both lists with one counter, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(premultiplied.size(), straight.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < straight.size(); ++i) {
    // A separate decode straight from the image bytes is the reference for both lists. Comparing
    // the two lists with each other would not show which one had been altered.
    const DecodedPng direct = *decode_builtin_png(markers[i].bytes, PngChannels::Rgba);
    EXPECT_EQ(straight[i].pixels, direct.pixels) << i;
    for (std::size_t p = 0; p + 4 <= direct.pixels.size(); p += 4) {
      const unsigned alpha = direct.pixels[p + 3];
      for (std::size_t c = 0; c < 3; ++c) {
        // Colour times alpha over 255, rounded to nearest: 200 at alpha 128 is 100.39 and becomes
        // 100. An exact half cannot occur because 255 is odd, so the way lround treats ties does
        // not matter.
        const auto expected = static_cast<std::uint8_t>(std::lround(direct.pixels[p + c] * alpha / 255.0));
        EXPECT_EQ(premultiplied[i].pixels[p + c], expected) << "image " << i << " byte " << p + c;
        // Adds one for each colour byte that premultiplying altered. If the markers were fully
        // opaque, the comparisons above would hold even with no premultiplying done, and the count
        // checked after the loop rules that out.
        changed += premultiplied[i].pixels[p + c] != direct.pixels[p + c];
      }
      // Alpha itself must come through unscaled, since it is still needed for blending.
      EXPECT_EQ(premultiplied[i].pixels[p + 3], alpha);
    }
  }
  EXPECT_GT(changed, 0u) << "the marker pictures have no translucent colour to premultiply";
  EXPECT_FALSE(k_vip_icons.premultiply || k_slot_placeholder_icons.premultiply || k_condition_icons.premultiply ||
               k_minimap_flag_icons.premultiply || k_combat_control_icons.premultiply);
}

TEST(UiIconsTest, shield_entries_8_and_9_show_the_pictures_of_6_and_7) {
  const std::vector<DecodedPng> shields = decode_icon_family(render::shield_icons(), k_creature_marker_icons);
  // These 11 shields and the 4 skulls checked below add up to the 15 pictures that the family
  // table expects of CreatureMarker.
  ASSERT_EQ(shields.size(), 11u);
  EXPECT_EQ(shields[8].pixels, shields[6].pixels);
  EXPECT_EQ(shields[9].pixels, shields[7].pixels);
  // Without this, the two equalities above would also hold if the four entries shared a single
  // picture.
  EXPECT_NE(shields[6].pixels, shields[7].pixels);
  EXPECT_EQ(render::skull_icons().size(), 4u);
}

TEST(PremultiplyRgba, scales_colour_by_alpha_rounded_to_nearest) {
  // Four pixels, one case each. At alpha 128, 200 and 100 become 100 and 50. Alpha 0 clears the
  // colour. At alpha 128 again, 1 gives 0.502 and 2 gives 1.004, so both end as 1, where cutting
  // off the fraction would turn the first into 0. Alpha 255 changes nothing.
  std::vector<std::uint8_t> pixels = {200, 100, 0, 128, 255, 255, 255, 0, 1, 1, 2, 128, 9, 8, 7, 255};
  premultiply_rgba(pixels);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{100, 50, 0, 128, 0, 0, 0, 0, 1, 1, 1, 128, 9, 8, 7, 255}));
}

// Runs `body` on a thread of its own, where a fatal error ends only that thread, and returns the
// fatal text, if any.
std::string fatal_text_on_thread(const std::function<void()>& body) {
  // Stays empty when the body finishes without a fatal error, so an empty result means that
  // nothing failed.
  std::string description;
  // The hook writes to a local variable through a reference, so it must not stay installed after
  // this function returns. The previous hook is kept here to be put back.
  core::FatalHook previous = core::replace_fatal_hook([&](const std::string& text) { description = text; });
  std::thread thread([&] { core::run_thread_body(body); });
  // The join comes before the text is read and the hook restored: the other thread may still be
  // writing the text until then.
  thread.join();
  core::replace_fatal_hook(previous);
  return description;
}

TEST(UiIconsTest, an_image_that_does_not_decode_ends_with_the_family_text_and_the_reason) {
  static const std::uint8_t k_broken[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 1};
  // A picture that decodes stands first, so the failure has to come from the second entry, after
  // the loop has already handled a good one.
  const render::BuiltinImage images[] = {render::icon_family(render::IconFamily::CreatureMarker)[0],
                                         {"broken.png", k_broken}};
  const std::string text = fatal_text_on_thread([&] { decode_icon_family(images, k_creature_marker_icons); });
  const std::string expected = "bundled skull/shield icon PNG should decode: ";
  ASSERT_TRUE(text.starts_with(expected)) << text;
  // The prefix alone would satisfy the check above. A longer text shows that the decoder's own
  // reason was appended.
  EXPECT_GT(text.size(), expected.size()) << "the decoder's reason is missing: " << text;

  // The same images under another rule give another prefix, so the wording follows the rule passed
  // in and not the pictures.
  const std::string vip = fatal_text_on_thread([&] { decode_icon_family(images, k_vip_icons); });
  EXPECT_TRUE(vip.starts_with("bundled VIP icon PNG should decode: ")) << vip;
}

// ---------------------------------------------------------------------------------------------
// Item-sprite look-ups

// An atlas without pages whose sprite n sits on page n % 2 at uv offset (n / 100, 0), size 1/64.
render::SpriteAtlas fake_atlas(std::size_t sprites) {
  render::SpriteAtlas atlas;
  // One entry more than there are sprites, so a sprite id indexes the list directly and entry 0
  // stays unused. With 40 sprites the last valid id is 40, and 41 is the first one the atlas does
  // not know.
  atlas.entries.resize(sprites + 1);
  for (std::size_t n = 1; n <= sprites; ++n) {
    atlas.entries[n] = render::AtlasEntry{
        {static_cast<float>(n) / 100.0f, 0.0f}, {1.0f / 64, 1.0f / 64}, static_cast<std::uint32_t>(n % 2)};
  }
  return atlas;
}

// Made-up, distinct handles, one for each of the two pages that fake_atlas uses. They are compared
// but not drawn, so no texture has to exist behind them.
const std::vector<ImTextureID> k_pages = {reinterpret_cast<ImTextureID>(0x11), reinterpret_cast<ImTextureID>(0x22)};

IconTexture icon_of(const render::SpriteAtlas& atlas, std::uint16_t sprite) {
  // Dereferences the look-up result directly, so it may be called just for sprites that the atlas
  // holds. As the expected icons come from sprite_icon too, comparisons with them test which
  // sprite was chosen; the uv and page values are checked separately in the ItemSpriteIndex test.
  return *sprite_icon(atlas, k_pages, sprite);
}

assets::ThingType item(std::uint16_t id, std::uint8_t px, std::uint8_t py, bool stackable, bool fluid) {
  assets::ThingType type;
  type.id = id;
  type.pattern_x = px;
  type.pattern_y = py;
  type.stackable = stackable;
  type.fluid_container = fluid;
  std::vector<std::uint16_t> ids;
  // Ids start at 10 and run on by one: a 4 x 2 type gets 10 to 17, all within the 40-sprite atlas.
  // Because no id equals its own index, mixing up the two shows in the results.
  for (std::size_t i = 0; i < std::size_t{px} * py; ++i) ids.push_back(static_cast<std::uint16_t>(10 + i));
  test::set_sprite_ids(type, ids);
  return type;
}

TEST(ItemPatternSpritesBuild, stackable_four_by_two_gives_eight_sprites_and_no_size) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  const std::vector<assets::ThingType> items = {item(3031, 4, 2, true, false)};
  const ui::ItemPatternSprites maps = build_item_pattern_sprites(items, atlas, k_pages);
  EXPECT_EQ(maps.patterns.size(), 8u);
  EXPECT_TRUE(maps.fluid_patterns.empty());
  for (std::uint8_t x = 0; x < 4; ++x) {
    for (std::uint8_t y = 0; y < 2; ++y) {
      // The key is packed by hand here, not through ui::pattern_key, so the layout itself is
      // pinned: id in the low 16 bits, x in the next 8, y in the top 8. Id 3031 with x = 3 and y =
      // 1 gives 0x01030BD7.
      const std::uint32_t key = 3031u | (std::uint32_t{x} << 16) | (std::uint32_t{y} << 24);
      ASSERT_TRUE(maps.patterns.contains(key)) << int(x) << "," << int(y);
      // Cells are stored row by row, four to a row: x = 1, y = 1 is index 5, which is sprite 15.
      EXPECT_EQ(maps.patterns.at(key), icon_of(atlas, static_cast<std::uint16_t>(10 + y * 4 + x)));
    }
  }
}

TEST(ItemPatternSpritesBuild, fluid_four_by_two_gives_eight_sprites_and_its_size) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  const std::vector<assets::ThingType> items = {item(2874, 4, 2, false, true)};
  const ui::ItemPatternSprites maps = build_item_pattern_sprites(items, atlas, k_pages);
  EXPECT_EQ(maps.patterns.size(), 8u);
  ASSERT_EQ(maps.fluid_patterns.size(), 1u);
  // Fluid containers also record their pattern size, as columns then rows, which the stackable
  // type above does not.
  EXPECT_EQ(maps.fluid_patterns.at(2874), (std::array<std::uint8_t, 2>{4, 2}));
}

TEST(ItemPatternSpritesBuild, types_outside_the_rules_give_nothing) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  struct Case {
    const char* what;
    assets::ThingType type;
  };
  // Each case misses the accepted shapes in one respect: a stackable with one row, a stackable
  // with three columns, and a 4 x 2 type that is neither stackable nor a fluid container.
  const std::vector<Case> cases = {
      {"stackable 4 x 1, not fluid", item(100, 4, 1, true, false)},
      {"stackable 3 x 2", item(101, 3, 2, true, false)},
      {"plain 4 x 2", item(102, 4, 2, false, false)},
  };
  for (const Case& c : cases) {
    const std::vector<assets::ThingType> items = {c.type};
    const ui::ItemPatternSprites maps = build_item_pattern_sprites(items, atlas, k_pages);
    EXPECT_TRUE(maps.patterns.empty()) << c.what;
    EXPECT_TRUE(maps.fluid_patterns.empty()) << c.what;
  }
}

TEST(ItemPatternSpritesBuild, a_stackable_fluid_four_by_one_takes_part_and_empty_cells_are_skipped) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  assets::ThingType type = item(200, 4, 1, true, true);
  // Sprite id 0 stands for an empty cell. Blanking index 2, which is x = 2, y = 0, leaves three of
  // the four patterns, while the recorded size stays 4 x 1.
  test::set_sprite_id(type, 2, 0);
  const std::vector<assets::ThingType> items = {type};
  const ui::ItemPatternSprites maps = build_item_pattern_sprites(items, atlas, k_pages);
  EXPECT_EQ(maps.patterns.size(), 3u);
  EXPECT_FALSE(maps.patterns.contains(ui::pattern_key(200, 2, 0)));
  EXPECT_EQ(maps.fluid_patterns.at(200), (std::array<std::uint8_t, 2>{4, 1}));
}

TEST(ItemSpriteIndex, maps_items_to_their_first_sprite_and_column_two) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  assets::ThingType wide = item(300, 4, 1, false, false);
  assets::ThingType none = item(301, 1, 1, false, false);
  test::set_sprite_ids(none, {0});
  assets::ThingType single = item(302, 1, 1, false, false);
  assets::ThingType unknown = item(303, 1, 1, false, false);
  test::set_sprite_ids(unknown, {41});  // past the atlas's sprites: no picture rather than a fault
  const std::vector<assets::ThingType> items = {wide, none, single, unknown};

  const ui::ItemSpriteIndex first = build_item_sprite_index(items, atlas, k_pages);
  // Of the four types, 301 drops out because its first sprite is 0 and 303 because the atlas has
  // no sprite 41.
  EXPECT_EQ(first.size(), 2u);
  EXPECT_FALSE(first.contains(303));
  EXPECT_EQ(first.at(300), icon_of(atlas, 10));
  // Sprite 10 is even, so fake_atlas puts it on page 0.
  EXPECT_EQ(first.at(302).texture_id, k_pages[0]);
  // The uv values are left, top, right and bottom: the atlas entry's offset, then offset plus
  // size.
  EXPECT_EQ(first.at(302).uv, (std::array<float, 4>{0.1f, 0.0f, 0.1f + 1.0f / 64, 1.0f / 64}));

  // Column 2 lies at width x height x layers x 2: sprite 12 of the wide type; the others' lists
  // end before it.
  const ui::ItemSpriteIndex column2 = build_item_column2_sprites(items, atlas, k_pages);
  ASSERT_EQ(column2.size(), 1u);
  EXPECT_EQ(column2.at(300), icon_of(atlas, 12));
}

TEST(ItemColumn2Sprites, the_index_counts_tiles_and_layers_and_a_sprite_without_an_atlas_entry_is_left_out) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  struct Case {
    const char* what;
    std::uint8_t width, height, layers;
    std::vector<std::uint16_t> sprites;
    std::optional<std::uint16_t> shown;
  };
  // Wherever a sprite is expected, its id is its index plus one, so the shown id reveals the index
  // used. Two layers give 1 x 1 x 2 x 2 = 4, hence sprite 5; 2 x 2 tiles give 2 x 2 x 1 x 2 = 8,
  // hence sprite 9.
  const Case cases[] = {
      {"one tile", 1, 1, 1, {1, 2, 3}, 3},
      {"two layers: index 4", 1, 1, 2, {1, 2, 3, 4, 5, 6}, 5},
      {"2 x 2 tiles: index 8", 2, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
      {"list ends at index 2", 1, 1, 1, {1, 2}, std::nullopt},
      {"sprite unknown to the atlas", 1, 1, 1, {1, 2, 41}, std::nullopt},
      {"sprite 0", 1, 1, 1, {1, 2, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    assets::ThingType type = item(700, 4, 1, false, false);
    type.width = c.width;
    type.height = c.height;
    type.layers = c.layers;
    // Replaces the four ids that item() filled in; otherwise the short list would still reach
    // index 2.
    test::set_sprite_ids(type, c.sprites);
    const std::vector<assets::ThingType> items = {type};
    const ui::ItemSpriteIndex column2 = build_item_column2_sprites(items, atlas, k_pages);
    EXPECT_EQ(column2.contains(700), c.shown.has_value()) << c.what;
    // The check above already reports a missing entry. Testing again keeps at() from throwing, so
    // the remaining cases still run.
    if (c.shown && column2.contains(700)) {
      EXPECT_EQ(column2.at(700), icon_of(atlas, *c.shown)) << c.what;
    }
  }
}

TEST(ItemAnimFrames, lists_the_first_sprite_of_each_frame_of_animated_items) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  assets::ThingType animated = item(400, 2, 1, false, false);
  animated.frames = 3;
  // Two patterns a frame, so the three frames start at indexes 0, 2 and 4, which hold sprites 1, 3
  // and 5. Item 401 keeps the default frame count and gets no list.
  test::set_sprite_ids(animated, {1, 2, 3, 4, 5, 6});
  const std::vector<assets::ThingType> items = {animated, item(401, 1, 1, false, false)};
  const render::ItemAnimFrames frames = build_item_anim_frames(items, atlas, k_pages);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames.at(400), (std::vector<render::AtlasEntry>{atlas.entries[1], atlas.entries[3], atlas.entries[5]}));
}

TEST(ItemAnimFrames, an_item_animates_fully_or_keeps_only_its_first_sprite) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  struct Case {
    const char* what;
    std::vector<std::uint16_t> sprites;  // two sprites a frame, three frames
    bool has_frames;
  };
  // The sprites that matter are those at indexes 0, 2 and 4, where the frames start. One of them
  // being 0, unknown or past the end drops the whole list, with no shortened animation left. Five
  // ids are enough because index 4 is still present.
  const Case cases[] = {
      {"every frame known", {1, 2, 3, 4, 5, 6}, true},
      {"a frame sprite is 0", {1, 2, 0, 4, 5, 6}, false},
      {"a frame sprite unknown to the atlas", {1, 2, 3, 4, 41, 6}, false},
      {"list ends before the last frame", {1, 2, 3, 4}, false},
      {"list ends right at the last frame's first sprite", {1, 2, 3, 4, 5}, true},
  };
  for (const Case& c : cases) {
    assets::ThingType animated = item(400, 2, 1, false, false);
    animated.frames = 3;
    test::set_sprite_ids(animated, c.sprites);
    const std::vector<assets::ThingType> items = {animated};
    const render::ItemAnimFrames frames = build_item_anim_frames(items, atlas, k_pages);
    EXPECT_EQ(frames.contains(400), c.has_frames) << c.what;
    if (frames.contains(400)) {
      EXPECT_EQ(frames.at(400).size(), 3u) << c.what;
    }
    // The still picture does not depend on the frames: sprite 1 is known in each case, so an item
    // that cannot animate still has an icon.
    EXPECT_TRUE(build_item_sprite_index(items, atlas, k_pages).contains(400)) << c.what;
  }
}

TEST(ItemAnimFrames, a_later_type_with_the_same_id_replaces_the_earlier_list_and_the_stride_counts_every_pattern) {
  const render::SpriteAtlas atlas = fake_atlas(40);
  assets::ThingType first = item(500, 1, 1, false, false);
  first.frames = 2;
  test::set_sprite_ids(first, {1, 2});
  // The copy keeps id 500 and the two frames; just the sprites differ, so the result shows which
  // of the two types won.
  assets::ThingType second = first;
  test::set_sprite_ids(second, {7, 8});
  const std::vector<assets::ThingType> twice = {first, second};
  EXPECT_EQ(build_item_anim_frames(twice, atlas, k_pages).at(500),
            (std::vector<render::AtlasEntry>{atlas.entries[7], atlas.entries[8]}));

  assets::ThingType animated = item(600, 2, 2, false, false);
  // With pattern_z the stride is 2 x 2 x 2 = 8, so the second frame starts at index 8, which is
  // sprite 9. Leaving pattern_z out would give a stride of 4 and sprite 5.
  animated.pattern_z = 2;
  animated.frames = 2;
  std::vector<std::uint16_t> ids;
  for (std::uint16_t n = 1; n <= 16; ++n) ids.push_back(n);
  test::set_sprite_ids(animated, ids);
  const std::vector<assets::ThingType> patterned = {animated};
  EXPECT_EQ(build_item_anim_frames(patterned, atlas, k_pages).at(600),
            (std::vector<render::AtlasEntry>{atlas.entries[1], atlas.entries[9]}));
}

// ---------------------------------------------------------------------------------------------
// Desktop background tone

TEST(BackdropToneTest, moves_the_tile_average_onto_the_target_tone) {
  // One red and one black pixel, both opaque, so red averages (255 + 0) / 2 / 255 = 0.5 and the
  // other channels 0.
  const std::vector<std::uint8_t> tile = {255, 0, 0, 255, 0, 0, 0, 255};
  const BackdropTone tone = backdrop_tone(tile, std::nullopt);
  EXPECT_FLOAT_EQ(tone.tile_average[0], 0.5f);
  // Each offset is the target minus the tile average. Red 0x1a is 26 / 255 = 0.102, less 0.5 gives
  // -0.398; green and blue average 0, so their offsets are the target values themselves, 0.106 and
  // 0.122.
  EXPECT_EQ(backdrop_tone_line(tone), "backdrop tone #1a1b1f (default), offset -0.398 +0.106 +0.122");

  const BackdropTone chosen = backdrop_tone(tile, RgbColor{1.0f, 0.5f, 0.0f});
  // Half intensity prints as 80, since 0.5 x 255 = 127.5 rounds up to 128. The text in brackets
  // tells a chosen colour from the default.
  EXPECT_EQ(backdrop_tone_line(chosen), "backdrop tone #ff8000 (KAVRA_BG_COLOR), offset +0.500 +0.500 +0.000");
  // An empty tile has no pixels to divide by, and its average must come out as zeros, not NaN.
  EXPECT_EQ(backdrop_tone({}, std::nullopt).tile_average, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace kavra::app
