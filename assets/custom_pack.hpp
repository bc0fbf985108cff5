#pragma once
// The custom content pack: the folder "custom" of the server data folder with its manifest
// "items.toml" and the PNG sheets the manifest names. Loading reads the manifest, checks every
// definition in manifest order (items, then creatures, then overrides) and cuts the sheets into
// sprites for the merge into the thing types (assets/custom_merge.hpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "assets/asset_error.hpp"
#include "assets/custom_image.hpp"
#include "assets/custom_manifest.hpp"

namespace kavra::assets {

struct CustomPack {
  // The pack folder as given; error texts show it.
  std::filesystem::path dir;
  // The manifest exactly as read.
  Manifest manifest;
  // One batch per definition: every item in manifest order, then every creature, then every
  // override. An item batch holds frames x width x height sprites frame by frame; a creature batch
  // walk_frames x 4 directions x width x height, each cell followed by its mask's cell when there
  // is a mask.
  std::vector<std::vector<PackSprite>> sprite_batches;
};

// Reads the pack in `dir`. Three outcomes:
// - no pack (nullopt): `dir`/items.toml is not an existing regular file; nothing is read or logged;
// - the pack, every definition checked and cut;
// - an error: Io { manifest path, cause } when the manifest cannot be read or is not UTF-8 text;
//   otherwise CustomPack { dir, message } for a manifest that a link places outside the folder or
//   that the reader refuses ("items.toml: ..."), a failed check ("item 5000: ...", "creature 3: ...",
//   "override 100: ...") or a sheet that cannot be read ("{sheet name}: ..."). The first failure
//   ends the load; nothing of the pack is returned.
AssetResult<std::optional<CustomPack>> load_custom_pack(const std::filesystem::path& dir);

// Where the checks get their sheets: load_pack_image on the pack folder in normal use.
using PackImageSource = std::function<AssetResult<PackImage>(std::string_view name, bool soft_alpha)>;

// The checks and the cutting of a manifest already read, in the order and with the texts of
// load_custom_pack, taking the sheets from `images`.
AssetResult<CustomPack> check_custom_pack(std::filesystem::path dir, Manifest manifest, const PackImageSource& images);

}  // namespace kavra::assets
