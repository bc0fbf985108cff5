// kavra_woff_to_ttf <input.woff> <output.ttf>

#include "tools/woff.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

// Converts one WOFF file to an sfnt file in memory and opens the output only after decoding
// succeeds, so a rejected input leaves an existing output file untouched; each failure reports to
// stderr and returns 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavra_woff_to_ttf <input.woff> <output.ttf>\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kavra_woff_to_ttf: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> woff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto sfnt = kavra::tools::woff_to_sfnt(woff);
  if (!sfnt) {
    std::fprintf(stderr, "kavra_woff_to_ttf: %s: %s\n", argv[1], sfnt.error().c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(sfnt->data()), std::streamsize(sfnt->size()));
  // Closing flushes the buffered bytes, so the check below catches a late write error as well as a
  // failed open.
  out.close();
  if (!out) {
    std::fprintf(stderr, "kavra_woff_to_ttf: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
