// The custom content manifest: TOML text through the reader, the checks and the cutting (sheets
// made up from their names, no files), and the merge into a small set of thing types.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assets/custom_merge.hpp"
#include "assets/custom_pack.hpp"
#include "tests/support/custom_pack_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavra::assets;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = parse_manifest(text);
  if (!manifest) return 0;
  static const PackImageSource images = kavra::test::sheets_sized_by_name();
  auto pack = check_custom_pack("pack", std::move(*manifest), images);
  if (!pack) return 0;

  // Ids far past the lists only add placeholder types one by one; keeping them small keeps
  // the target fast without leaving a branch of the merge unvisited.
  for (const ItemDef& def : pack->manifest.item) {
    if (def.client_id > 1000) return 0;
  }
  for (const CreatureDef& def : pack->manifest.creature) {
    if (def.looktype > 1000) return 0;
  }
  std::vector<ThingType> items(20);
  std::vector<ThingType> outfits(3);
  SpriteIdPool pool;
  SpriteSheet sheet;
  sheet.offsets.assign(5, 0);
  (void)merge_custom_pack(*pack, items, outfits, pool, sheet);
  return 0;
}
