// Writes the seeds of the PNG, pack-folder and thing-type layout fuzz targets from the fixture
// writers; the normal test run replays the committed seeds through the harnesses (fuzz_replay_*).
//   make fuzz-seeds

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/custom_pack_writer.hpp"

namespace kavra::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path seed_dir(const std::string& target) { return fs::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / target; }

void write_seeds(const std::string& target, const std::map<std::string, Bytes>& seeds) {
  fs::create_directories(seed_dir(target));
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(seed_dir(target) / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// The PNG harness's first byte: bit 0 scale 2, bit 1 two columns, bit 2 two rows, bit 3 soft alpha.
Bytes png_seed(std::uint8_t choice, const Picture& picture, PngLayout layout) {
  Bytes bytes{choice};
  const Bytes png = encode_png(picture, layout);
  bytes.insert(bytes.end(), png.begin(), png.end());
  return bytes;
}

// The pack harness's input: the manifest, a NUL byte, then the sheet a.png.
Bytes pack_seed(std::string_view manifest, const Picture& sheet) {
  Bytes bytes(manifest.begin(), manifest.end());
  bytes.push_back(0);
  const Bytes png = encode_png(sheet);
  bytes.insert(bytes.end(), png.begin(), png.end());
  return bytes;
}

TEST(PackFuzzSeeds, DISABLED_write_pack_fuzz_seeds) {
  write_seeds("png", {
                         {"tiles_rgba", png_seed(0x00, Picture::tiles(1, 1, 32), PngLayout::Rgba8)},
                         {"tiles_2x2_scale2", png_seed(0x07, Picture::tiles(4, 4, 32), PngLayout::Rgba8)},
                         {"grey", png_seed(0x02, Picture::tiles(2, 1, 32), PngLayout::Gray8)},
                         {"rgb", png_seed(0x04, Picture::tiles(1, 2, 32), PngLayout::Rgb8)},
                         {"deep_soft", png_seed(0x09, Picture::tiles(2, 2, 32), PngLayout::Rgba16)},
                     });
  write_seeds(
      "custom_pack",
      {
          {"item", pack_seed("[[item]]\nclient_id = 600\nsprite = \"a.png\"\nframes = 2\nname = \"axe\"\n",
                             Picture::tiles(2, 1, 32))},
          {"scale2", pack_seed("[[item]]\nclient_id = 604\nsprite = \"a.png\"\nscale = 2\ndisplay_scale = 0.75\n",
                               Picture::tiles(1, 1, 64))},
          {"creature", pack_seed("[[creature]]\nlooktype = 5\nsprite = \"a.png\"\nmask = \"a.png\"\n"
                                 "walk_frames = 1\n",
                                 Picture::tiles(1, 4, 32))},
          {"override", pack_seed("[[override]]\nclient_id = 100\nsprite = \"a.png\"\n", Picture::tiles(1, 1, 32))},
      });
  fs::create_directories(seed_dir("dat_layout"));
  for (const auto& entry : fs::directory_iterator(seed_dir("dat"))) {
    fs::copy_file(entry.path(), seed_dir("dat_layout") / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace kavra::test
