// kavra_gen_images <display font .ttf> <output folder>
//
// Draws every built-in picture and writes it into the output folder, with index.txt naming the
// files in the order the embedded table keeps them. The output depends only on the program and
// the font: two runs give the same bytes.

#include "tools/images/encode.hpp"
#include "tools/images/pictures.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kavra::gen;

// A finished file held in memory: its name within the output folder and its encoded contents.
struct Output {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Ends the process with status 1. Being noreturn, it lets callers dereference a result straight
// after the check that calls it.
[[noreturn]] void die(const std::string& text) {
  std::fprintf(stderr, "kavra_gen_images: %s\n", text.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> png_of(const Canvas& c) {
  auto bytes = encode_png(c.rgba8(), c.width(), c.height(), PngColour::Rgba);
  if (!bytes) die(bytes.error());
  // *bytes is an lvalue, so without the move the whole buffer would be copied.
  return std::move(*bytes);
}

// Names follow the position in icons, padded to two digits: prefix "vip" gives vip_03.png for
// index 3 and vip_12.png for index 12. Reordering a family therefore renames its files.
void add_family(std::vector<Output>& out, const std::string& prefix, const std::vector<Canvas>& icons) {
  for (std::size_t i = 0; i < icons.size(); ++i)
    out.push_back({prefix + "_" + (i < 10 ? "0" : "") + std::to_string(i) + ".png", png_of(icons[i])});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) die("usage: kavra_gen_images <display font .ttf> <output folder>");
  auto font = OutlineFont::load(argv[1]);
  if (!font) die(font.error());
  const std::filesystem::path dir = argv[2];
  std::error_code ec;
  // An existing folder is not an error here, so repeated runs can reuse it.
  std::filesystem::create_directories(dir, ec);
  if (ec) die("cannot create " + dir.string() + ": " + ec.message());

  // Everything is drawn and encoded before the first write, so an encoding failure leaves existing
  // files untouched. The order of the additions below becomes the order of index.txt.
  std::vector<Output> out;
  {
    Canvas art = title_art(*font);
    auto jpeg = encode_jpeg_rgb(art.rgb8(), art.width(), art.height(), 92);
    if (!jpeg) die(jpeg.error());
    out.push_back({"title_art.jpg", std::move(*jpeg)});
  }
  out.push_back({"window_icon.png", png_of(window_icon())});
  out.push_back({"background_tile.png", png_of(background_tile())});
  {
    Canvas sheet = scratch_sheet();
    auto png = encode_png(sheet.grey8(), sheet.width(), sheet.height(), PngColour::Grey);
    if (!png) die(png.error());
    out.push_back({"scratch_sheet.png", std::move(*png)});
  }
  add_family(out, "slot_placeholder", slot_placeholder_icons());
  add_family(out, "condition", condition_icons());
  add_family(out, "minimap_flag", minimap_flag_icons());
  add_family(out, "combat_control", combat_control_icons());
  add_family(out, "vip", vip_icons());
  add_family(out, "creature_marker", creature_marker_icons());

  std::string index;
  for (const Output& o : out) {
    std::ofstream f(dir / o.name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(o.bytes.data()), std::streamsize(o.bytes.size()));
    // Closing flushes buffered data, so the one check below catches a failed open, write or flush.
    f.close();
    if (!f) die("cannot write " + (dir / o.name).string());
    index += o.name + "\n";
  }
  // Written last, so a new index appears only once every picture it names is on disk. Binary mode
  // keeps "\n" line ends on Windows too.
  std::ofstream f(dir / "index.txt", std::ios::binary | std::ios::trunc);
  f << index;
  f.close();
  if (!f) die("cannot write " + (dir / "index.txt").string());
  return 0;
}
