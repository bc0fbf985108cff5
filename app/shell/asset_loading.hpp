#pragma once
// Turning the game's data files on disk into the client's picture and thing-type tables.
//
// load_assets runs once on the asset thread at start-up: it picks the thing-type dialect, reads
// Kavra.spr and Kavra.dat from the asset folder, merges the custom content pack and returns the
// AssetSet. Without an asset folder, or with one that lacks either file, it falls back to the
// demo assets (app/shell/demo_assets.hpp) so that the client can still start. Files that are there but
// do not read end the program (core::fatal).
//
// The load_* functions read one whole file and hand its bytes to its reader, except load_spr,
// which reads only the sprite file's header and offset table and keeps the file open to read
// each sprite when it is decoded; a failed read is AssetError::Io with the path.

#include <expected>
#include <filesystem>
#include <optional>

#include "assets/asset_error.hpp"
#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "assets/kvxw_map.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/types.hpp"

namespace kavra::app {

struct AssetSet {
  assets::SpriteSheet sprites;
  assets::DatFile things;
};

// Never fails: falls back to the demo assets or ends the program. Reads KAVRA_CLIENT_VERSION,
// KAVRA_ASSETS_DIR (through assets_dir) and PELMORA_DATA_DIR (through data_dir, for the pack).
AssetSet load_assets();

// The dialect KAVRA_CLIENT_VERSION forces: exactly "772" or "740"; anything else forces nothing.
std::optional<core::ClientVersion> forced_client_version();

// Why neither dialect read a Kavra.dat.
struct DatDialectErrors {
  assets::AssetError older;  // as Kavra740
  assets::AssetError later;  // as Kavra772
};

// Reads Kavra.dat in the older dialect, else in the later one (the file is read once per
// attempt), and logs which one read it.
std::expected<assets::DatFile, DatDialectErrors> load_dat_detected(const std::filesystem::path& path);

// The same; ends the program when neither dialect reads the file.
assets::DatFile parse_dat_auto(const std::filesystem::path& path);

assets::AssetResult<assets::SpriteSheet> load_spr(const std::filesystem::path& path);
// The older dialect also gets the built-in light table (apply_builtin_lights).
assets::AssetResult<assets::DatFile> load_dat(const std::filesystem::path& path, core::ClientVersion version);
assets::AssetResult<assets::ItemsKvx> load_items_kvx(const std::filesystem::path& path);

// The path's metadata can be read: it exists and is reachable. The data loaders test their files
// with it before reading them.
bool metadata_readable(const std::filesystem::path& path);
// `items` is needed for a map of the oldest dialect and ignored otherwise.
assets::AssetResult<assets::KvxwMap> load_with_kvx(const std::filesystem::path& path, const assets::ItemsKvx* items);

// The older dialect carries no light for its light sources; this gives the known ones theirs
// (replacing any light read), skipping ids the item list does not reach.
void apply_builtin_lights(assets::DatFile& things);

// Item id 2173 is used with a target (multi-use) whatever the file says.
inline constexpr std::uint16_t k_forced_multi_use_item = 2173;

}  // namespace kavra::app
