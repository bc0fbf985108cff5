// Merging a custom content pack into the thing types and the sprite sheet, display names, and the
// process-wide tables taken from the manifest.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/custom_merge.hpp"
#include "tests/support/custom_pack_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::assets {
namespace {

// Number of sprites the sheet holds before a merge. The tests expect the first appended sprite to
// get id k_file_sprites + 1 = 11, and they state later ids relative to this constant.
constexpr std::size_t k_file_sprites = 10;

// Kavra.dat stand-in: item types 100 .. 100 + count - 1, each with a few flags set.
std::vector<ThingType> item_types(std::size_t count) {
  std::vector<ThingType> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    items[i].id = static_cast<std::uint16_t>(100 + i);
    // Sprite 1 is one of the file's own sprites, so an override that puts in a new id (11 or
    // higher) is easy to tell from an item left alone.
    test::set_sprite_ids(items[i], {1});
    // The override test expects these three properties to survive a merge, so they are set to
    // values that a default ThingType should not be relied on to have.
    items[i].stackable = true;
    items[i].set_ground_speed(120);
    items[i].set_light(ThingLight{2, 30});
  }
  return items;
}

// Outfit types 1 .. count. With three of them, the first free looktype is 4.
std::vector<ThingType> outfit_types(std::size_t count) {
  std::vector<ThingType> outfits(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Outfit ids start at 1, so outfit n sits at index n - 1, while item n sits at index n - 100.
    // The index arithmetic in the tests rests on these two offsets.
    outfits[i].id = static_cast<std::uint16_t>(i + 1);
    outfits[i].category = ThingCategory::Outfit;
  }
  return outfits;
}

// A sheet that only claims to hold `sprites` sprites. Its offsets are zero and there is no image
// data behind them, so the tests decode just the sprites that a merge appended.
SpriteSheet sheet_with(std::size_t sprites) {
  SpriteSheet sheet;
  sheet.offsets.assign(sprites, 0);
  return sheet;
}

// A batch of `count` sprites; sprite k is filled with the value tag + k.
std::vector<PackSprite> batch(std::size_t count, std::uint8_t tag, bool hi_res = false) {
  std::vector<PackSprite> out(count);
  for (std::size_t k = 0; k < count; ++k) {
    // batch(2, 40) gives one sprite full of 40 and one full of 41, so a single byte tells which
    // sprite it came from. The cast wraps sums above 255.
    out[k].rgba.fill(static_cast<std::uint8_t>(tag + k));
    // The 64x64 RGBA image (16384 bytes) carries the same value as its small sprite, so a test can
    // see that the two stayed together.
    if (hi_res) out[k].hi_res = std::vector<std::uint8_t>(64 * 64 * 4, static_cast<std::uint8_t>(tag + k));
  }
  return out;
}

// The smallest item definition these tests need. The sheet name is filler: the builder makes the
// sprites in memory, and no file of that name is written.
ItemDef item_def(std::uint16_t id, std::uint8_t frames = 1) {
  ItemDef def;
  def.client_id = id;
  def.sprite = "s.png";
  def.frames = frames;
  return def;
}

// A pack whose batches match its definitions.
struct PackBuilder {
  // This folder must stay the same text as in pack_error(), because the tests compare whole
  // errors, path included.
  CustomPack pack{"/srv/data/custom", {}, {}};
  // Batches are kept apart by kind, since the builder calls may come in mixed order while build()
  // has to join them in a fixed one.
  std::vector<std::vector<PackSprite>> items, creatures, overrides;

  PackBuilder& item(ItemDef def, std::uint8_t tag = 1) {
    // One sprite per tile and frame: 2x1 tiles with 3 frames make 2 * 1 * 3 = 6. The count is read
    // from `def` before the next line moves it away.
    items.push_back(batch(std::size_t{def.tiles[0]} * def.tiles[1] * def.frames, tag));
    pack.manifest.item.push_back(std::move(def));
    return *this;
  }
  PackBuilder& creature(std::uint16_t looktype, bool mask, std::uint8_t tag = 1) {
    CreatureDef def;
    def.looktype = looktype;
    def.sprite = "c.png";
    if (mask) def.mask = "m.png";
    // walk_frames keeps its default of 3, so a creature has 3 * 4 directions = 12 sprites, and 24
    // with a mask, whose tiles double the count.
    creatures.push_back(batch(std::size_t{def.walk_frames} * 4 * (mask ? 2 : 1), tag));
    pack.manifest.creature.push_back(std::move(def));
    return *this;
  }
  // Tiles stay at their default of 1x1, so the number of sprites equals the number of frames.
  PackBuilder& override_item(std::uint16_t id, std::uint8_t frames, std::uint8_t tag = 1) {
    OverrideDef def;
    def.client_id = id;
    def.sprite = "o.png";
    def.frames = frames;
    overrides.push_back(batch(frames, tag));
    pack.manifest.override.push_back(std::move(def));
    return *this;
  }
  // Batches are matched to definitions by position: the items first, then the creatures, then the
  // overrides, each group in the order it was added. The result is a copy, so the builder itself
  // is left unchanged.
  CustomPack build() {
    CustomPack out = pack;
    // Pointers let the loop walk the three lists without copying them.
    for (auto* list : {&items, &creatures, &overrides}) {
      for (auto& b : *list) out.sprite_batches.push_back(b);
    }
    return out;
  }
};

// What one merge works on. The lists and the sheet are changed in place and keep what was added,
// even after a failed merge, so a case that needs a fresh start makes a new Merged.
struct Merged {
  std::vector<ThingType> items = item_types(500);  // ids 100 .. 599
  std::vector<ThingType> outfits = outfit_types(3);
  SpriteIdPool pool;
  SpriteSheet sheet = sheet_with(k_file_sprites);
  AssetResult<void> merge(const CustomPack& pack) { return merge_custom_pack(pack, items, outfits, pool, sheet); }
};

// Builds the complete expected error, so one comparison covers its kind, its path and its text.
AssetError pack_error(std::string message) { return AssetError::CustomPack{"/srv/data/custom", std::move(message)}; }

TEST(CustomMergeTest, item_at_the_first_free_id_needs_no_placeholder) {
  Merged m;
  ASSERT_TRUE(m.merge(PackBuilder().item(item_def(600)).build()));
  // Ids 100 .. 599 fill 500 places, so 600 is the next one and the list grows by exactly one.
  ASSERT_EQ(m.items.size(), 501u);
  EXPECT_EQ(m.items.back().id, 600);
  EXPECT_EQ(test::sprite_id_list(m.items.back()), (std::vector<std::uint16_t>{k_file_sprites + 1}));
  EXPECT_EQ(m.sheet.sprite_count(), k_file_sprites + 1);
}

TEST(CustomMergeTest, gaps_before_a_new_item_are_filled_with_placeholders) {
  Merged m;
  ASSERT_TRUE(m.merge(PackBuilder().item(item_def(603)).build()));
  // 500 items from the file, three placeholders (600 .. 602) and the new item make 504. The
  // placeholders keep the rule that an item's index is its id - 100.
  ASSERT_EQ(m.items.size(), 504u);
  for (std::uint16_t id = 600; id <= 602; ++id) {
    const ThingType& placeholder = m.items[id - 100];
    // The whole type is compared, so a placeholder that picked up a stray flag would fail. Apart
    // from id, category and the single sprite id 0, it must equal a default ThingType.
    ThingType expected;
    test::set_sprite_ids(expected, {0});
    expected.id = id;
    expected.category = ThingCategory::Item;
    EXPECT_EQ(placeholder, expected) << id;
  }
  EXPECT_EQ(m.items[503].id, 603);
}

TEST(CustomMergeTest, new_ids_below_the_first_free_one_collide) {
  Merged m;
  // 599 is the last id of the file, which makes it the nearest id that must be refused.
  EXPECT_EQ(m.merge(PackBuilder().item(item_def(599)).build()).error(),
            pack_error("item 599: id collides with an existing item or another pack entry (first free id: 600)"));

  Merged twice;
  // The first entry takes 600 and moves the first free id to 601, so the second entry now lies
  // below it. That is why this message says 601 while the one above says 600.
  EXPECT_EQ(twice.merge(PackBuilder().item(item_def(600)).item(item_def(600)).build()).error(),
            pack_error("item 600: id collides with an existing item or another pack entry (first free id: 601)"));
  EXPECT_EQ(twice.items.size(), 501u);  // the first one was added

  Merged creatures;
  // The file's three outfits use looktypes 1 .. 3, so 3 is the highest one taken.
  EXPECT_EQ(creatures.merge(PackBuilder().creature(3, false).build()).error(),
            pack_error("creature 3: looktype collides with an existing outfit or another pack entry (first free "
                       "looktype: 4)"));
}

TEST(CustomMergeTest, items_and_creatures_are_added_by_ascending_id_keeping_manifest_order_for_ties) {
  Merged m;
  // Both kinds are listed with the higher id first, and the tags differ, so sprite ids as well as
  // pixels reveal the order in which the definitions were handled.
  ASSERT_TRUE(m.merge(PackBuilder()
                          .item(item_def(610), 50)
                          .item(item_def(605), 60)
                          .creature(6, false, 70)
                          .creature(4, false, 80)
                          .build()));
  // 500 from the file, placeholders 600 .. 604, item 605, placeholders 606 .. 609 and item 610:
  // 500 + 5 + 1 + 4 + 1 = 511.
  ASSERT_EQ(m.items.size(), 511u);
  // Sprite ids follow the sorted order: 605 first.
  EXPECT_EQ(test::sprite_id_list(m.items[605 - 100]), (std::vector<std::uint16_t>{k_file_sprites + 1}));
  EXPECT_EQ(test::sprite_id_list(m.items[610 - 100]), (std::vector<std::uint16_t>{k_file_sprites + 2}));
  // 60 is the tag given to item 605, so its pixels moved together with its place in the order.
  EXPECT_EQ(m.sheet.decode_sprite(k_file_sprites + 1)->at(0), 60);
  ASSERT_EQ(m.outfits.size(), 6u);
  EXPECT_EQ(m.outfits[3].id, 4);
  // The two items took sprites 11 and 12, so the creatures begin at 13. Placeholders use sprite 0
  // and take no new id.
  EXPECT_EQ(m.outfits[3].sprite_ids().front(), k_file_sprites + 3);
  EXPECT_EQ(test::sprite_id_list(m.outfits[4]), (std::vector<std::uint16_t>{0}));  // placeholder 5
  EXPECT_EQ(m.outfits[4].category, ThingCategory::Outfit);
  EXPECT_EQ(m.outfits[5].id, 6);
  // Creature 4 owns twelve sprites, 13 .. 24, so creature 6 starts at 25.
  EXPECT_EQ(m.outfits[5].sprite_ids().front(), k_file_sprites + 3 + 12);

  // More than twenty definitions take the other sorting road with the same result.
  Merged many;
  PackBuilder builder;
  // Ids run from 648 down to 600 in steps of two, which leaves 24 gaps and a list of 648 - 100 + 1
  // = 549 items.
  for (int i = 24; i >= 0; --i) builder.item(item_def(static_cast<std::uint16_t>(600 + 2 * i)));
  ASSERT_TRUE(many.merge(builder.build()));
  ASSERT_EQ(many.items.size(), 549u);
  for (int i = 0; i < 25; ++i) {
    // Item 600 + 2i sits at index 500 + 2i but has sprite 11 + i, because the placeholders between
    // the items take no new sprite.
    EXPECT_EQ(many.items[500 + 2 * i].sprite_ids().front(), k_file_sprites + 1 + i) << i;
  }
}

TEST(CustomMergeTest, override_replaces_sprites_and_geometry_but_keeps_the_rest) {
  Merged m;
  ThingType& before = m.items[0];
  // These values differ from 1 so that the reset of the geometry can be seen below.
  before.layers = 2;
  before.pattern_x = 4;
  before.width = 2;
  // A copy is needed here: `before` refers to the very element that the merge rewrites.
  const ThingType original = before;
  ASSERT_TRUE(m.merge(PackBuilder().override_item(100, 3).build()));
  const ThingType& after = m.items[0];
  EXPECT_EQ(test::sprite_id_list(after),
            (std::vector<std::uint16_t>{k_file_sprites + 1, k_file_sprites + 2, k_file_sprites + 3}));
  EXPECT_EQ(after.frames, 3);
  EXPECT_EQ(after.width, 1);
  EXPECT_EQ(after.height, 1);
  EXPECT_EQ(after.layers, 1);
  EXPECT_EQ(after.pattern_x, 1);
  EXPECT_EQ(after.pattern_y, 1);
  EXPECT_EQ(after.pattern_z, 1);
  EXPECT_TRUE(after.stackable);
  EXPECT_EQ(after.ground_speed(), original.ground_speed());
  EXPECT_EQ(after.light(), original.light());
  EXPECT_EQ(after.id, 100);
}

TEST(CustomMergeTest, override_must_target_an_item_of_the_thing_type_file) {
  // 99 and 600 are the nearest ids on either side of the file's range 100 .. 599.
  for (const std::uint16_t id : {99, 600}) {
    Merged m;
    EXPECT_EQ(m.merge(PackBuilder().override_item(id, 1).build()).error(),
              pack_error("override " + std::to_string(id) + ": no such item in Kavra.dat"));
  }
  // Overrides come before the pack's own items, so they cannot target them.
  Merged m;
  EXPECT_FALSE(m.merge(PackBuilder().item(item_def(600)).override_item(600, 1).build()));
}

TEST(CustomMergeTest, new_item_copies_properties_and_animates_by_its_frames_unless_told) {
  ItemDef lamp = item_def(600, 3);
  lamp.tiles = {2, 1};
  lamp.light = PairU16{4, 200};
  lamp.displacement = PairU16{8, 16};
  lamp.elevation = 12;
  lamp.ground_speed = 90;
  lamp.minimap_color = 33;
  lamp.not_walkable = lamp.floor_change = lamp.lying_corpse = lamp.hangable = true;
  // Together the four items cover the rule for animate_always: unset with 3 frames turns it on,
  // unset with 1 frame leaves it off, and an explicit value wins over the frame count in both
  // directions.
  ItemDef still = item_def(601, 3);
  still.animate_always = false;
  ItemDef single = item_def(602, 1);
  ItemDef forced = item_def(603, 1);
  forced.animate_always = true;

  Merged m;
  ASSERT_TRUE(m.merge(PackBuilder().item(lamp).item(still).item(single).item(forced).build()));
  const ThingType& made = m.items[500];
  // 2x1 tiles times 3 frames.
  EXPECT_EQ(made.sprite_ids().size(), 6u);
  EXPECT_EQ(made.width, 2);
  EXPECT_EQ(made.height, 1);
  EXPECT_EQ(made.frames, 3);
  EXPECT_EQ(made.layers, 1);
  EXPECT_EQ(made.light(), (ThingLight{4, 200}));
  EXPECT_EQ(made.displacement(), (ThingDisplacement{8, 16}));
  EXPECT_EQ(made.elevation(), 12);
  EXPECT_EQ(made.ground_speed(), 90);
  EXPECT_EQ(made.minimap_color(), 33);
  EXPECT_TRUE(made.not_walkable && made.floor_change && made.lying_corpse && made.hangable);
  EXPECT_FALSE(made.stackable || made.fluid_container || made.splash || made.dont_hide);
  EXPECT_TRUE(made.animate_always);
  EXPECT_EQ(made.category, ThingCategory::Item);
  EXPECT_FALSE(m.items[501].animate_always);
  EXPECT_FALSE(m.items[502].animate_always);
  EXPECT_TRUE(m.items[503].animate_always);
}

TEST(CustomMergeTest, creature_with_a_mask_gets_two_layers_and_twice_the_sprites) {
  Merged m;
  ASSERT_TRUE(m.merge(PackBuilder().creature(4, true).creature(5, false).build()));
  const ThingType& masked = m.outfits[3];
  EXPECT_EQ(masked.layers, 2);
  EXPECT_EQ(masked.pattern_x, 4);
  EXPECT_EQ(masked.pattern_y, 1);
  EXPECT_EQ(masked.frames, 3);
  // 3 walk frames * 4 directions * 2 layers = 24. Without a mask there is one layer and 12
  // sprites.
  EXPECT_EQ(masked.sprite_ids().size(), 24u);
  EXPECT_EQ(masked.category, ThingCategory::Outfit);
  EXPECT_FALSE(masked.light().has_value());
  const ThingType& plain = m.outfits[4];
  EXPECT_EQ(plain.layers, 1);
  EXPECT_EQ(plain.sprite_ids().size(), 12u);
  // The sprites of the two creatures form one unbroken run: the plain one starts right after the
  // masked one ends.
  EXPECT_EQ(plain.sprite_ids().front(), masked.sprite_ids().back() + 1);
}

TEST(CustomMergeTest, high_resolution_images_go_with_their_sprite_ids) {
  PackBuilder builder;
  builder.item(item_def(600, 2));
  // item() makes small sprites only, so its batch is swapped before build() for one with large
  // images. The count stays at 2 to match the two frames.
  builder.items.back() = batch(2, 40, true);
  Merged m;
  ASSERT_TRUE(m.merge(builder.build()));
  EXPECT_EQ(m.sheet.hi_res_ids(), (std::vector<std::uint16_t>{k_file_sprites + 1, k_file_sprites + 2}));
  // 41 is 40 + 1, the fill of the second sprite, so the images were not swapped or shifted.
  EXPECT_EQ(m.sheet.hi_res_image(k_file_sprites + 2)->front(), 41);
  EXPECT_EQ(m.sheet.hi_res_size(k_file_sprites + 1), 64u);
}

TEST(CustomMergeTest, running_out_of_sprite_ids_is_the_sheets_own_error) {
  Merged m;
  // The sheet already reaches the last id that may be appended, so a single further sprite has to
  // fail.
  m.sheet = sheet_with(k_last_appendable_sprite_id);
  const auto result = m.merge(PackBuilder().item(item_def(600)).build());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<AssetError::SpriteOutOfRange>()) << result.error().debug_text();
}

TEST(CustomMergeTest, fewer_batches_than_definitions_is_a_broken_invariant) {
  CustomPack pack = PackBuilder().item(item_def(600)).build();
  pack.sprite_batches.clear();
  Merged m;
  // EXPECT_EXIT runs the merge in a child process, so the exit with code 101 does not end the test
  // run. The text is matched against what the child wrote to stderr.
  EXPECT_EXIT(m.merge(pack), ::testing::ExitedWithCode(101), "one batch per thing");
}

TEST(CustomMergeTest, capitalize_words_upper_cases_the_first_character_of_every_piece) {
  EXPECT_EQ(capitalize_words("iron axe"), "Iron Axe");
  EXPECT_EQ(capitalize_words("iron  axe"), "Iron  Axe");  // the empty piece keeps both spaces
  EXPECT_EQ(capitalize_words(" leading and trailing "), " Leading And Trailing ");
  // The upper case of ß is the two letters SS, and é takes two bytes in UTF-8, so changing single
  // bytes would not pass this line.
  EXPECT_EQ(capitalize_words("ßword élan"), "SSword Élan");
  EXPECT_EQ(capitalize_words("already Big"), "Already Big");
  EXPECT_EQ(capitalize_words(""), "");
}

TEST(CustomMergeTest, tables_from_the_manifest) {
  Manifest manifest;
  ItemDef axe = item_def(600);
  axe.name = "iron axe";
  axe.frame_ms = 200;
  axe.description = "It chops wood. Usually.";
  ItemDef gem = item_def(601);
  gem.display_scale = 0.5f;
  ItemDef whole = item_def(602);
  // A display scale of 1.0 is the whole tile and gets no table entry, unlike the 0.5 of item 601.
  whole.display_scale = 1.0f;
  whole.name = "first name";
  manifest.item = {axe, gem, whole};
  OverrideDef renamed;
  renamed.client_id = 602;
  // Item 602 is named by its own definition and by an override. The override's name must win.
  renamed.name = "second name";
  manifest.override = {renamed};

  const CustomTables tables = custom_tables_from(manifest);
  // Names are capitalized on the way into the table, while descriptions are taken over unchanged.
  // Item 601 has no name and so no entry.
  EXPECT_EQ(tables.item_names, (CustomItemNames{{600, "Iron Axe"}, {602, "Second Name"}}));
  EXPECT_EQ(tables.display_scales, (CustomDisplayScales{{601, 0.5f}}));
  EXPECT_EQ(tables.frame_ms, (CustomFrameTimes{{600, 200}}));
  EXPECT_EQ(tables.descriptions, (CustomItemDescriptions{{600, "It chops wood. Usually."}}));
}

// The one test that sets the process-wide tables: a whole pack, loaded and merged as at start-up.
TEST(CustomMergeTest, example_pack_loads_merges_and_fills_the_process_wide_tables) {
  test::CustomPackWriter writer;
  writer.example();
  auto loaded = load_custom_pack(writer.dir());
  ASSERT_TRUE(loaded) << loaded.error().display_text();
  ASSERT_TRUE(loaded->has_value());
  // The outer result tells whether loading failed and the inner optional whether there is a pack
  // at all, hence the two dereferences.
  const CustomPack& pack = **loaded;

  Merged m;
  const auto merged = merge_custom_pack(pack, m.items, m.outfits, m.pool, m.sheet);
  ASSERT_TRUE(merged) << merged.error().display_text();

  // Sprites: override 100 (1), item 600 (2), 603 (2), 604 (1), creature 5 (24).
  EXPECT_EQ(m.sheet.sprite_count(), k_file_sprites + 30);
  // The override gets the first new sprite id although its batch comes last in the pack, since
  // overrides are merged before new items.
  EXPECT_EQ(test::sprite_id_list(m.items[0]), (std::vector<std::uint16_t>{k_file_sprites + 1}));
  EXPECT_TRUE(m.items[0].stackable);
  ASSERT_EQ(m.items.size(), 505u);  // 600, placeholders 601 and 602, 603, 604
  EXPECT_EQ(m.items[500].frames, 2);
  EXPECT_TRUE(m.items[500].animate_always);
  EXPECT_TRUE(m.items[500].pickupable);
  EXPECT_EQ(test::sprite_id_list(m.items[501]), (std::vector<std::uint16_t>{0}));
  EXPECT_EQ(m.items[503].width, 2);
  EXPECT_EQ(m.items[503].light(), (ThingLight{3, 215}));
  EXPECT_EQ(m.sheet.hi_res_size(m.items[503].sprite_ids()[0]), 64u);
  EXPECT_EQ(m.sheet.hi_res_size(m.items[504].sprite_ids()[0]), 128u);
  ASSERT_EQ(m.outfits.size(), 5u);  // placeholder 4, then 5
  EXPECT_EQ(m.outfits[4].layers, 2);
  // The creature is merged last, so its final sprite is also the last one in the sheet.
  EXPECT_EQ(m.outfits[4].sprite_ids().back(), k_file_sprites + 30);

  // The sprite of item 600's second frame is that frame's art.
  const auto frame1 = m.sheet.decode_sprite(m.items[500].sprite_ids()[1]);
  ASSERT_TRUE(frame1);
  // The arguments are column, row and a number that tells the sheets apart, so this is column 1 of
  // the first sheet.
  const test::TileColour expected = test::tile_colour(1, 0, 1);
  EXPECT_EQ((*frame1)[0], expected.r);
  EXPECT_EQ((*frame1)[2], expected.b);
  EXPECT_EQ((*frame1)[3], 255);

  const CustomTables tables = custom_tables_from(pack.manifest);
  // The empty names and the default frame time can be seen only until the first offer is accepted,
  // so these checks have to stay above the offers.
  EXPECT_TRUE(custom_item_names().empty());
  EXPECT_EQ(item_frame_ms(600), k_default_item_frame_ms);
  EXPECT_TRUE(offer_custom_item_names(tables.item_names));
  EXPECT_TRUE(offer_custom_display_scales(tables.display_scales));
  EXPECT_TRUE(offer_custom_frame_ms(tables.frame_ms));
  EXPECT_TRUE(custom_item_descriptions().empty());
  EXPECT_TRUE(offer_custom_item_descriptions({{600, "Heavy."}}));
  EXPECT_EQ(custom_item_descriptions(), (CustomItemDescriptions{{600, "Heavy."}}));
  EXPECT_EQ(custom_item_names(), tables.item_names);
  EXPECT_EQ(custom_item_names().at(600), "Iron Axe");
  // Item 100 comes from the thing type file and gets its name through the pack's override.
  EXPECT_EQ(custom_item_names().at(100), "Old Shield");
  EXPECT_EQ(custom_item_names().at(604), "Blue Gem");
  EXPECT_FALSE(custom_item_names().contains(603));
  EXPECT_EQ(item_frame_ms(600), 200u);
  EXPECT_EQ(item_frame_ms(603), 500u);
  EXPECT_EQ(custom_display_scale(604), 0.5f);
  EXPECT_EQ(custom_display_scale(600), std::nullopt);

  // A second offer is ignored.
  EXPECT_FALSE(offer_custom_item_names({{600, "Other"}}));
  // An empty table counts as an offer too: it is refused and does not clear what is stored.
  EXPECT_FALSE(offer_custom_frame_ms({}));
  EXPECT_FALSE(offer_custom_item_descriptions({}));
  EXPECT_EQ(custom_item_names().at(600), "Iron Axe");
}

}  // namespace
}  // namespace kavra::assets
