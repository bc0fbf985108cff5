// The manifest reader: defaults, file order, kinds and widths, and the texts of its refusals.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "assets/custom_manifest.hpp"

namespace kavra::assets {
namespace {

// Returns an empty Manifest after a refusal, because EXPECT_TRUE does not stop the test. Callers
// therefore assert the size of a list before they index it.
Manifest read_ok(std::string_view text) {
  auto manifest = parse_manifest(text);
  EXPECT_TRUE(manifest) << manifest.error();
  return manifest ? *manifest : Manifest{};
}

// The message: the last line of the reader's error text.
std::string last_line(const std::string& text) { return text.substr(text.rfind('\n') + 1); }

TEST(CustomManifestTest, empty_or_comment_only_text_gives_three_empty_lists) {
  // The second text mixes comments, a blank line and an indented comment, none of which may count
  // as a key or a table.
  for (const std::string_view text : {"", "# nothing here\n\n   # still nothing\n"}) {
    const Manifest manifest = read_ok(text);
    EXPECT_TRUE(manifest.item.empty());
    EXPECT_TRUE(manifest.creature.empty());
    EXPECT_TRUE(manifest.override.empty());
  }
}

TEST(CustomManifestTest, absent_keys_take_their_defaults) {
  // Each table holds only the keys its kind requires: client_id or looktype, and sprite.
  const Manifest manifest = read_ok(R"(
[[item]]
client_id = 600
sprite = "a.png"

[[creature]]
looktype = 3
sprite = "c.png"

[[override]]
client_id = 100
sprite = "o.png"
)");
  ASSERT_EQ(manifest.item.size(), 1u);
  // Comparing with a default-built ItemDef covers the fields not named below. The separate checks
  // are still needed, because a default changed in the struct would change both sides of that
  // comparison and pass unseen.
  ItemDef expected_item;
  expected_item.client_id = 600;
  expected_item.sprite = "a.png";
  EXPECT_EQ(manifest.item[0], expected_item);
  EXPECT_EQ(manifest.item[0].frames, 1);
  EXPECT_EQ(manifest.item[0].tiles, (PairU8{1, 1}));
  EXPECT_EQ(manifest.item[0].scale, 1);
  // This field has three states: unset, true and false. Absence must stay visible and not turn
  // into false.
  EXPECT_FALSE(manifest.item[0].animate_always.has_value());
  EXPECT_TRUE(manifest.item[0].attributes.empty());

  ASSERT_EQ(manifest.creature.size(), 1u);
  // The default number of walk frames is 3, unlike the frames of items and overrides, which
  // default to 1.
  EXPECT_EQ(manifest.creature[0].walk_frames, 3);
  EXPECT_FALSE(manifest.creature[0].mask.has_value());
  ASSERT_EQ(manifest.override.size(), 1u);
  EXPECT_EQ(manifest.override[0].frames, 1);
  EXPECT_EQ(manifest.override[0].tiles, (PairU8{1, 1}));
}

TEST(CustomManifestTest, every_item_key_lands_in_its_field) {
  // Several values test notation or range along with the mapping: 0x1F4 is 500, 0o17 is 1 * 8 + 7
  // = 15, 4294967295 is the largest 32-bit weight and 65535 the largest 16-bit offset. A new item
  // key should be added here and in the list of expected keys in the error text test.
  const Manifest manifest = read_ok(R"(
[[item]]
client_id = 0x1F4
sprite = "sheets/lamp.png"
frames = 4
tiles = [2, 3]
scale = 2
name = "oil lamp"
article = "an"
weight = 4294967295
description = "It glows."
pickupable = true
stackable = true
container = true
multi_use = true
force_use = true
not_walkable = true
not_moveable = true
block_projectile = true
avoid = true
on_top = true
on_bottom = true
hangable = true
rotatable = true
full_ground = true
floor_change = true
lying_corpse = true
animate_always = false
ground_speed = 150
light = [3, 215, 0]
elevation = 8
displacement = [4, 65535]
minimap_color = 0o17
soft_alpha = true
frame_ms = 250
slot = "hand"
capacity = 20
display_scale = 1
)");
  ASSERT_EQ(manifest.item.size(), 1u);
  const ItemDef& item = manifest.item[0];
  EXPECT_EQ(item.client_id, 500);
  EXPECT_EQ(item.sprite, "sheets/lamp.png");
  EXPECT_EQ(item.frames, 4);
  EXPECT_EQ(item.tiles, (PairU8{2, 3}));
  EXPECT_EQ(item.scale, 2);
  EXPECT_EQ(item.name, "oil lamp");
  EXPECT_EQ(item.article, "an");
  EXPECT_EQ(item.weight, 4294967295u);
  EXPECT_EQ(item.description, "It glows.");
  // All of these default to something other than what is written here or would go unnoticed if
  // lost, so each is set to true. animate_always is left out because it is set to false and
  // checked on its own.
  for (const bool flag :
       {item.pickupable, item.stackable, item.container, item.multi_use, item.force_use, item.not_walkable,
        item.not_moveable, item.block_projectile, item.avoid, item.on_top, item.on_bottom, item.hangable,
        item.rotatable, item.full_ground, item.floor_change, item.lying_corpse, item.soft_alpha}) {
    EXPECT_TRUE(flag);
  }
  // An empty optional does not equal false, so this passes only if the written false was stored.
  EXPECT_EQ(item.animate_always, false);
  EXPECT_EQ(item.ground_speed, 150);
  EXPECT_EQ(item.light, (PairU16{3, 215}));  // the third element is ignored
  EXPECT_EQ(item.elevation, 8);
  EXPECT_EQ(item.displacement, (PairU16{4, 65535}));
  EXPECT_EQ(item.minimap_color, 15);
  EXPECT_EQ(item.frame_ms, 250);
  EXPECT_EQ(item.slot, "hand");
  EXPECT_EQ(item.capacity, 20);
  EXPECT_EQ(item.display_scale, 1.0f);  // an integer is taken as a float
}

TEST(CustomManifestTest, key_order_inside_a_table_does_not_matter_and_inline_tables_are_the_same_list) {
  const Manifest headers = read_ok(R"(
[[item]]
client_id = 600
sprite = "a.png"
tiles = [2, 1, 7]
frames = 0

[[item]]
sprite = "b.png"
client_id = 601
)");
  const Manifest inline_tables = read_ok(R"(
item = [
  { frames = 0, tiles = [2, 1], sprite = "a.png", client_id = 600 },
  { client_id = 601, sprite = "b.png" },
]
)");
  // Both texts describe the same two items with their keys in a different order. Equality also
  // shows that the third element of tiles, 7, is dropped, as the inline form has only two.
  EXPECT_EQ(headers, inline_tables);
  ASSERT_EQ(headers.item.size(), 2u);
  EXPECT_EQ(headers.item[0].frames, 0);  // values are tested by the loader, not here
  EXPECT_EQ(headers.item[0].tiles, (PairU8{2, 1}));
  EXPECT_EQ(headers.item[1].client_id, 601);
}

TEST(CustomManifestTest, lists_keep_file_order_and_repeated_ids_pass) {
  const Manifest manifest = read_ok(R"(
[[override]]
client_id = 300
sprite = "x.png"

[[override]]
client_id = 200
sprite = "y.png"

[[item]]
client_id = 700
sprite = "p.png"

[[item]]
client_id = 700
sprite = "q.png"
)");
  // Each kind has its own list, so the order between an override and an item is not kept, only the
  // order within a kind.
  EXPECT_TRUE(manifest.creature.empty());
  ASSERT_EQ(manifest.override.size(), 2u);
  // 300 comes before 200 as in the file, so the list is not sorted by id.
  EXPECT_EQ(manifest.override[0].client_id, 300);
  EXPECT_EQ(manifest.override[1].client_id, 200);
  ASSERT_EQ(manifest.item.size(), 2u);
  // Both items with id 700 survive, the later one at index 1. The reader neither merges nor
  // refuses repeats, so code that uses the manifest must deal with them.
  EXPECT_EQ(manifest.item[1].sprite, "q.png");
}

TEST(CustomManifestTest, attributes_hold_any_toml_values_sorted_by_key) {
  const Manifest manifest = read_ok(R"(
[[item]]
client_id = 600
sprite = "a.png"
[item.attributes]
word = "sharp"
tags = ["a", "b"]
when = 1979-05-27T07:32:00Z
ratio = 0.5
magic = true
[item.attributes.inner]
level = 3
)");
  ASSERT_EQ(manifest.item.size(), 1u);
  const AttributeTable& attributes = manifest.item[0].attributes;
  // Five plain keys and the nested table inner, which counts as one entry.
  ASSERT_EQ(attributes.size(), 6u);
  // In the file word comes first and inner last. Sorting swaps the two ends, so checking the first
  // and the last entry is enough to tell sorted order from file order.
  EXPECT_EQ(attributes.entries[0].first, "inner");
  EXPECT_EQ(attributes.entries[5].first, "word");
  EXPECT_EQ(*attributes.find("word"), AttributeValue{std::string("sharp")});
  EXPECT_EQ(*attributes.find("ratio"), AttributeValue{0.5});
  EXPECT_EQ(*attributes.find("magic"), AttributeValue{true});
  EXPECT_EQ(*attributes.find("tags"), (AttributeValue{std::vector<AttributeValue>{AttributeValue{std::string("a")},
                                                                                  AttributeValue{std::string("b")}}}));
  // get_if gives a null pointer when the value holds another type, so the ASSERT that follows must
  // come before the pointer is used.
  const auto* when = std::get_if<AttributeDatetime>(&attributes.find("when")->value);
  ASSERT_NE(when, nullptr);
  // A datetime is kept as its text and stays apart from a plain string through its own type.
  EXPECT_EQ(when->text, "1979-05-27T07:32:00Z");
  const auto* inner = std::get_if<AttributeTable>(&attributes.find("inner")->value);
  ASSERT_NE(inner, nullptr);
  // Integers are held as 64-bit values, so the expected value has to be spelled with that type.
  EXPECT_EQ(*inner->find("level"), AttributeValue{std::int64_t{3}});
  // find() returns a null pointer for an absent key, so the result may be dereferenced only for
  // keys known to be present.
  EXPECT_EQ(attributes.find("missing"), nullptr);
}

TEST(CustomManifestTest, error_text_gives_line_column_source_line_marker_and_message) {
  // Keys are case-sensitive, so Client_ID is unknown although client_id is valid and already
  // given.
  const auto manifest = parse_manifest("[[item]]\nclient_id = 600\n  sprite = \"a.png\"\n  Client_ID = 5\n");
  ASSERT_FALSE(manifest);
  // Lines and columns count from 1: the key stands after two spaces, hence column 3, and the caret
  // sits under its first letter. The source line is quoted with its indent, or the caret would
  // point at the wrong place. The accepted keys are listed in a fixed order, so adding an item key
  // changes this text.
  EXPECT_EQ(manifest.error(),
            "line 4, column 3\n"
            "  |\n"
            "4 |   Client_ID = 5\n"
            "  |   ^\n"
            "unknown key `Client_ID`, expected one of `client_id`, `sprite`, `frames`, `tiles`, `scale`, "
            "`name`, `article`, `weight`, `description`, `pickupable`, `stackable`, `container`, "
            "`multi_use`, `force_use`, `not_walkable`, `not_moveable`, `block_projectile`, `avoid`, "
            "`on_top`, `on_bottom`, `hangable`, `rotatable`, `full_ground`, `floor_change`, "
            "`lying_corpse`, `animate_always`, `ground_speed`, `light`, `elevation`, `displacement`, "
            "`minimap_color`, `soft_alpha`, `frame_ms`, `slot`, `capacity`, `display_scale`, "
            "`attributes`");
}

TEST(CustomManifestTest, the_first_offending_key_in_the_file_is_reported_not_the_first_by_name) {
  // The parser hands keys back sorted by name; `aaa` would come first that way.
  const auto manifest = parse_manifest("[[item]]\nclient_id = 600\nzzz = 1\naaa = 2\nsprite = \"a.png\"\n");
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().substr(0, manifest.error().find('\n')), "line 3, column 1");
  // 19 is the length of the expected beginning, which leaves the long list of accepted keys out of
  // the comparison.
  EXPECT_EQ(last_line(manifest.error()).substr(0, 19), "unknown key `zzz`, ");

  const auto value_first = parse_manifest("[[item]]\nframes = 300\nbad = 1\n");
  ASSERT_FALSE(value_first);
  EXPECT_EQ(last_line(value_first.error()),
            "invalid value: integer 300, expected an unsigned 8-bit integer (0 to 255)");

  const auto root_order = parse_manifest("zebra = 1\n[[item]]\nbad = 1\n");
  ASSERT_FALSE(root_order);
  EXPECT_EQ(last_line(root_order.error()), "unknown key `zebra`, expected one of `item`, `creature`, `override`");
}

// One refused text with its message. The description also becomes the test's name, so it must be
// unique among the cases.
struct Refusal {
  const char* what;
  const char* text;
  const char* message;  // the last line of the error text
};

class CustomManifestRefusalTest : public ::testing::TestWithParam<Refusal> {};

// Only the message is compared in full here. The place is checked no further than the leading
// "line ", as exact lines and columns have tests of their own.
TEST_P(CustomManifestRefusalTest, is_refused_with_its_message) {
  const Refusal& c = GetParam();
  const auto manifest = parse_manifest(c.text);
  ASSERT_FALSE(manifest) << c.what;
  EXPECT_EQ(last_line(manifest.error()), c.message) << manifest.error();
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(manifest.error().rfind("line ", 0), 0u) << manifest.error();
}

constexpr const char* k_u8 = "an unsigned 8-bit integer (0 to 255)";

// Many of these tables lack required keys as well, such as frames = 256 without client_id or
// sprite, so a bad value or key must be reported before a missing one. Where both required keys
// are absent, the id is named and not the sprite: client_id for an item, looktype for a creature.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomManifestRefusalTest,
    ::testing::Values(
        Refusal{"plural root key", "[[items]]\nclient_id = 1\n",
                "unknown key `items`, expected one of `item`, `creature`, `override`"},
        Refusal{"item as a single table", "[item]\nclient_id = 600\nsprite = \"a.png\"\n",
                "invalid type: table, expected a sequence"},
        Refusal{"item as a string", "item = \"axe\"\n", "invalid type: string \"axe\", expected a sequence"},
        Refusal{"list element that is a number", "item = [5]\n",
                "invalid type: integer 5, expected an `ItemDef` table"},
        Refusal{"positional element", "creature = [[3, \"c.png\"]]\n",
                "invalid type: array, expected a `CreatureDef` table"},
        Refusal{"item without sprite", "[[item]]\nclient_id = 600\n", "missing key `sprite`"},
        Refusal{"item without client_id and sprite", "[[item]]\nframes = 2\n", "missing key `client_id`"},
        Refusal{"creature without looktype and sprite", "[[creature]]\nwalk_frames = 2\n", "missing key `looktype`"},
        Refusal{"override without sprite", "[[override]]\nclient_id = 100\n", "missing key `sprite`"},
        Refusal{"creature key unknown", "[[creature]]\nlooktype = 3\nsprite = \"c.png\"\nframes = 2\n",
                "unknown key `frames`, expected one of `looktype`, `sprite`, `mask`, `walk_frames`, "
                "`tiles`, `scale`, `name`"},
        Refusal{"override key unknown", "[[override]]\nclient_id = 100\nsprite = \"o.png\"\nlight = [1, 2]\n",
                "unknown key `light`, expected one of `client_id`, `sprite`, `frames`, `tiles`, `scale`, "
                "`name`"},
        Refusal{"frames 256", "[[item]]\nframes = 256\n",
                "invalid value: integer 256, expected an unsigned 8-bit integer (0 to 255)"},
        Refusal{"client_id -1", "[[item]]\nclient_id = -1\n",
                "invalid value: integer -1, expected an unsigned 16-bit integer (0 to 65535)"},
        Refusal{"client_id 70000", "[[item]]\nclient_id = 70000\n",
                "invalid value: integer 70000, expected an unsigned 16-bit integer (0 to 65535)"},
        Refusal{"weight beyond 32 bits", "[[item]]\nweight = 4294967296\n",
                "invalid value: integer 4294967296, expected an unsigned 32-bit integer (0 to 4294967295)"},
        Refusal{"frames as a float", "[[item]]\nframes = 2.0\n",
                "invalid type: floating point 2.0, expected an unsigned 8-bit integer (0 to 255)"},
        Refusal{"tiles of one element", "[[item]]\ntiles = [2]\n", "invalid length 1, expected an array of length 2"},
        Refusal{"tiles as a number", "[[item]]\ntiles = 2\n", "invalid type: integer 2, expected an array of length 2"},
        Refusal{"tiles element too large", "[[item]]\ntiles = [1, 300]\n",
                "invalid value: integer 300, expected an unsigned 8-bit integer (0 to 255)"},
        Refusal{"light element not a number", "[[item]]\nlight = [\"x\", 1]\n",
                "invalid type: string \"x\", expected an unsigned 16-bit integer (0 to 65535)"},
        Refusal{"name as an integer", "[[item]]\nname = 5\n", "invalid type: integer 5, expected a string"},
        Refusal{"stackable as a string", "[[item]]\nstackable = \"yes\"\n",
                "invalid type: string \"yes\", expected a boolean"},
        Refusal{"frame_ms as a date", "[[item]]\nframe_ms = 2024-01-01\n",
                "invalid type: date, expected an unsigned 16-bit integer (0 to 65535)"},
        Refusal{"display_scale as a string", "[[item]]\ndisplay_scale = \"half\"\n",
                "invalid type: string \"half\", expected a 32-bit float"},
        Refusal{"attributes as a number", "[[item]]\nattributes = 5\n", "invalid type: integer 5, expected a map"},
        Refusal{"attributes as a bare datetime", "[[item]]\nattributes = 1979-05-27T07:32:00Z\n",
                "invalid type: datetime, expected a map"},
        Refusal{"scale 300", "[[item]]\nscale = 300\n",
                "invalid value: integer 300, expected an unsigned 8-bit integer (0 to 255)"},
        Refusal{"boolean for an integer key", "[[creature]]\nwalk_frames = true\n",
                "invalid type: boolean true, expected an unsigned 8-bit integer (0 to 255)"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "client_id -1"
      // becomes "client_id__1". Descriptions that differ only in punctuation would end up with the
      // same name and clash.
      std::string name = info.param.what;
      for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(CustomManifestTest, toml_syntax_errors_and_keys_defined_twice_are_refused_with_their_place) {
  const auto twice = parse_manifest("[[item]]\nframes = 1\nframes = 2\n");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().rfind("line 3, column", 0), 0u) << twice.error();
  // This wording comes from the TOML parser, so the check asks only that the key is named.
  EXPECT_NE(last_line(twice.error()).find("frames"), std::string::npos) << twice.error();

  // The header lacks its second closing bracket, so the text is not valid TOML and fails before
  // any key is looked at.
  const auto broken = parse_manifest("[[item]\nclient_id = 1\n");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().rfind("line 1, column", 0), 0u) << broken.error();
  // Syntax errors get the same layout as refused keys, with the line number and the quoted source
  // line.
  EXPECT_NE(broken.error().find("1 | [[item]"), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace kavra::assets
