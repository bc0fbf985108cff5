/*
 * Builds the client's sprite and thing tables from the files in the asset folder, or takes the
 * demo set when the folder or one of its two files is missing. load_assets drives the whole run:
 * it opens the sprite sheet, parses the thing types in a forced or a detected dialect, merges the
 * custom pack into both and sets one item's flag last. The loaders for single files return their
 * errors to the caller, while load_assets, parse_dat_auto and the pack merge end the program on
 * them.
 */
#include "app/shell/asset_loading.hpp"

#include <span>
#include <string>
#include <system_error>

#include "app/shell/demo_assets.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/env.hpp"
#include "assets/asset_file.hpp"
#include "assets/custom_merge.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"

namespace kavra::app {

// The custom content pack's services.
namespace pack = assets;

namespace {

constexpr std::string_view k_target = "kavra_app";

//-------------------------------------------------------------------------------------------------
// [SECTION] Built-in light table of the older dialect
//-------------------------------------------------------------------------------------------------

struct LightRow {
  std::uint16_t first;  // item ids first..last
  std::uint16_t last;
  std::uint16_t level;
  std::uint16_t color;
};

// By light, then id; applied in ascending id order (the rows do not overlap, so the order in
// which rows are applied does not change the outcome).
constexpr LightRow k_builtin_lights[] = {
    {2353, 2353, 1, 193}, {2269, 2284, 1, 215}, {2301, 2316, 1, 215}, {2190, 2190, 2, 23},  {2176, 2176, 2, 26},
    {1387, 1387, 2, 29},  {2177, 2177, 2, 29},  {2181, 2181, 2, 67},  {2188, 2188, 2, 67},  {1490, 1490, 2, 104},
    {1496, 1496, 2, 104}, {2407, 2407, 2, 143}, {1397, 1397, 2, 173}, {2436, 2436, 2, 180}, {2191, 2191, 2, 192},
    {1196, 1204, 2, 199}, {2185, 2185, 2, 199}, {2189, 2189, 2, 205}, {1503, 1503, 2, 214}, {2174, 2174, 2, 215},
    {2293, 2300, 2, 215}, {1497, 1498, 3, 5},   {2183, 2183, 3, 29},  {2186, 2186, 3, 143}, {1788, 1788, 3, 193},
    {1790, 1790, 3, 193}, {1792, 1792, 3, 193}, {1786, 1786, 3, 199}, {2392, 2392, 3, 199}, {2432, 2432, 3, 199},
    {2097, 2097, 3, 200}, {2187, 2187, 3, 205}, {1425, 1425, 3, 206}, {1489, 1489, 3, 206}, {1494, 1494, 3, 206},
    {1502, 1502, 3, 207}, {389, 389, 3, 215},   {518, 529, 3, 215},   {542, 553, 3, 215},   {2501, 2501, 3, 215},
    {1491, 1491, 4, 137}, {1495, 1495, 4, 137}, {598, 601, 4, 193},   {1509, 1509, 4, 193}, {2105, 2105, 4, 204},
    {2048, 2048, 4, 206}, {2065, 2065, 4, 207}, {1504, 1504, 4, 214}, {554, 565, 4, 215},   {1507, 1507, 5, 203},
    {1424, 1424, 5, 206}, {1428, 1428, 5, 206}, {1488, 1488, 5, 206}, {1493, 1493, 5, 206}, {1501, 1501, 5, 206},
    {2055, 2055, 5, 206}, {2361, 2361, 6, 29},  {2699, 2699, 6, 143}, {2045, 2045, 6, 199}, {2038, 2038, 6, 206},
    {2040, 2040, 6, 206}, {2042, 2042, 6, 206}, {2053, 2053, 6, 206}, {2057, 2057, 6, 206}, {2059, 2059, 6, 206},
    {2061, 2061, 6, 206}, {2067, 2067, 6, 207}, {2069, 2069, 6, 207}, {1487, 1487, 7, 200}, {1492, 1492, 7, 200},
    {1506, 1506, 7, 203}, {1423, 1423, 7, 206}, {1486, 1486, 7, 206}, {1500, 1500, 7, 206}, {2051, 2051, 7, 206},
    {1480, 1480, 7, 207}, {1482, 1484, 8, 206}, {2602, 2604, 8, 206}, {1481, 1481, 8, 207}, {2601, 2601, 8, 207},
    {2163, 2163, 8, 209},
};

// A row counts both of its ends: {2269, 2284} gives 2284 - 2269 + 1 = 16 ids and a single-id row
// gives 1. An id listed in two rows would count twice.
constexpr std::size_t builtin_light_id_count() {
  std::size_t n = 0;
  for (const LightRow& row : k_builtin_lights) n += row.last - row.first + 1u;
  return n;
}
// Stops the build when an edit to the table changes the total by accident; a wanted change has to
// update 167 as well. Only the number of ids is checked, not their levels or colors.
static_assert(builtin_light_id_count() == 167, "the built-in light table covers 167 item ids");

//-------------------------------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------------------------------

// Merges the custom content pack of the server data folder, when there is one.
void merge_custom_pack_if_any(AssetSet& set) {
  const std::filesystem::path folder = data_dir() / "custom";
  auto loaded = pack::load_custom_pack(folder);
  // The result has two layers: an error means that loading failed and ends the program, while a
  // success may still be empty, which means that there is no pack and leaves the set as it was.
  if (!loaded) core::fatal("failed to load the custom content pack: " + loaded.error().display_text());
  if (!*loaded) return;
  const pack::CustomPack& custom = **loaded;
  // The merge works on the set's own tables, so items, outfits and sprites change in place. A set
  // whose merge failed never reaches the caller, because the program ends here.
  if (auto merged =
          pack::merge_custom_pack(custom, set.things.items, set.things.outfits, set.things.sprite_pool, set.sprites);
      !merged) {
    core::fatal("failed to merge the custom content pack: " + merged.error().display_text());
  }
  // Built only once the merge has succeeded. Each table is then moved out to its own service, so
  // `tables` must not be read afterwards; the log line below takes its counts from the manifest
  // instead.
  pack::CustomTables tables = pack::custom_tables_from(custom.manifest);
  pack::offer_custom_item_names(std::move(tables.item_names));
  pack::offer_custom_display_scales(std::move(tables.display_scales));
  pack::offer_custom_frame_ms(std::move(tables.frame_ms));
  pack::offer_custom_item_descriptions(std::move(tables.descriptions));
  log::info(k_target, "merged custom pack from {} ({} item(s), {} creature(s))", folder.string(),
            custom.manifest.item.size(), custom.manifest.creature.size());
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] Single files
//-------------------------------------------------------------------------------------------------

bool metadata_readable(const std::filesystem::path& path) {
  // The error_code overload reports a failure without throwing. A missing path and one that cannot
  // be reached both give false, while a directory gives true, since nothing but existence is
  // asked.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && status.type() != std::filesystem::file_type::not_found;
}

assets::AssetResult<assets::SpriteSheet> load_spr(const std::filesystem::path& path) { return assets::open_spr(path); }

void apply_builtin_lights(assets::DatFile& things) {
  for (const LightRow& row : k_builtin_lights) {
    // The counter is wider than the 16-bit bounds, so stepping past `last` cannot wrap round, even
    // for a row that ends at 65535.
    for (std::uint32_t id = row.first; id <= row.last; ++id) {
      const std::size_t index = id - assets::k_first_item_id;
      // Skips this id only and goes on, because the rows are not sorted by id: {2699, 2699} stands
      // before {2045, 2045}, so a short item list can miss the first and still hold the second.
      if (index >= things.items.size()) continue;
      things.items[index].set_light(assets::ThingLight{row.level, row.color});
    }
  }
}

namespace {

// Both load_dat and load_dat_detected parse through here, so Kavra740 things get the built-in
// lights whether the dialect was forced or detected. The lights need a parsed item list, hence the
// test of `things` first; Kavra772 things keep what the file gave them.
assets::AssetResult<assets::DatFile> parse_dat_as(std::span<const std::uint8_t> bytes, core::ClientVersion version) {
  auto things = assets::parse_dat(bytes, version);
  if (things && version == core::ClientVersion::Kavra740) apply_builtin_lights(*things);
  return things;
}

}  // namespace

assets::AssetResult<assets::DatFile> load_dat(const std::filesystem::path& path, core::ClientVersion version) {
  auto bytes = assets::read_asset_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return parse_dat_as(*bytes, version);
}

assets::AssetResult<assets::ItemsKvx> load_items_kvx(const std::filesystem::path& path) {
  auto bytes = assets::read_asset_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return assets::parse_items_kvx(*bytes);
}

assets::AssetResult<assets::KvxwMap> load_with_kvx(const std::filesystem::path& path, const assets::ItemsKvx* items) {
  return assets::KvxwMap::load_with_kvx(path, items);
}

std::expected<assets::DatFile, DatDialectErrors> load_dat_detected(const std::filesystem::path& path) {
  // Read once; both layouts are tried on the same bytes.
  auto bytes = assets::read_asset_file(path);
  // Without bytes neither dialect can be tried, so the one read error fills both fields; it is
  // copied, not moved, because it is used twice.
  if (!bytes) return std::unexpected(DatDialectErrors{bytes.error(), bytes.error()});
  // The order matters: bytes that both layouts accept are taken as Kavra740. Setting
  // KAVRA_CLIENT_VERSION to 772 makes load_assets bypass this choice.
  auto older = parse_dat_as(*bytes, core::ClientVersion::Kavra740);
  if (older) {
    log::info(k_target, "Kavra.dat parsed as Kavra740");
    return std::move(*older);
  }
  auto later = parse_dat_as(*bytes, core::ClientVersion::Kavra772);
  if (later) {
    log::info(k_target, "Kavra.dat parsed as Kavra772 (Kavra740 failed: {})", older.error().display_text());
    return std::move(*later);
  }
  // Reached only when both parses failed, so both results hold an error that can be moved out.
  return std::unexpected(DatDialectErrors{std::move(older.error()), std::move(later.error())});
}

assets::DatFile parse_dat_auto(const std::filesystem::path& path) {
  auto things = load_dat_detected(path);
  if (!things) {
    core::fatal("failed to parse Kavra.dat as either Kavra740 (" + things.error().older.display_text() +
                ") or Kavra772 (" + things.error().later.display_text() + ")");
  }
  return std::move(*things);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The asset set
//-------------------------------------------------------------------------------------------------

std::optional<core::ClientVersion> forced_client_version() {
  const std::optional<std::string> value = env_text("KAVRA_CLIENT_VERSION");
  // An unset variable is an empty optional, which equals neither text and falls through to
  // nullopt. The match is exact, so "7.72" forces nothing either, and no warning is logged.
  if (value == "772") return core::ClientVersion::Kavra772;
  if (value == "740") return core::ClientVersion::Kavra740;
  return std::nullopt;
}

AssetSet load_assets() {
  const std::optional<core::ClientVersion> forced = forced_client_version();

  const std::optional<std::filesystem::path> dir = assets_dir();
  if (!dir) {
    log::warn(k_target, "KAVRA_ASSETS_DIR not set, falling back to demo assets");
    // Returns ahead of the pack merge and the multi-use flag below, so neither is applied here to
    // the demo set.
    return build_demo_assets();
  }
  const std::filesystem::path spr_path = *dir / "Kavra.spr";
  const std::filesystem::path dat_path = *dir / "Kavra.dat";
  // Tests presence only. A missing or unreachable file leads to the demo assets, but one that is
  // there and then fails to read or parse ends the program further down.
  if (!metadata_readable(spr_path) || !metadata_readable(dat_path)) {
    log::warn(k_target, "{} does not contain Kavra.spr/Kavra.dat, falling back to demo assets", dir->string());
    return build_demo_assets();
  }

  auto sprites = load_spr(spr_path);
  if (!sprites) core::fatal("failed to parse Kavra.spr: " + sprites.error().debug_text());

  AssetSet set{std::move(*sprites), {}};
  // A forced dialect is the only one tried: when the file does not fit it, the program ends
  // instead of trying the other.
  if (forced) {
    auto things = load_dat(dat_path, *forced);
    if (!things) {
      core::fatal("failed to parse Kavra.dat as " + core::debug_text(*forced) +
                  " (KAVRA_CLIENT_VERSION forced it): " + things.error().display_text());
    }
    set.things = std::move(*things);
  } else {
    set.things = parse_dat_auto(dat_path);
  }

  // Needs both files loaded, as it changes their tables, and comes before the flag below so that
  // the flag holds whatever the pack did to that item.
  merge_custom_pack_if_any(set);

  // Items are stored from k_first_item_id on, so the id becomes a list index by subtraction. The
  // check below leaves a list too short to hold this item untouched.
  const std::size_t forced_index = k_forced_multi_use_item - assets::k_first_item_id;
  if (set.things.items.size() > forced_index) set.things.items[forced_index].multi_use = true;

  log::info(k_target, "loaded real assets from {} ({} items, {} outfits)", dir->string(), set.things.items.size(),
            set.things.outfits.size());
  return set;
}

}  // namespace kavra::app
