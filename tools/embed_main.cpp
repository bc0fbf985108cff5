// kavra_embed <output.cpp> <namespace> <symbol> (<name>=<file> | --list <index file>)...
//
// An index file names one file per line, relative to the index file's folder; the entry's name is
// that relative path.

#include "tools/embed_writer.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Returns the exit code, so main can report and leave in one statement.
int fail(const std::string& text) {
  std::fprintf(stderr, "kavra_embed: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kavra::tools;
  if (argc < 4) return fail("usage: kavra_embed <output.cpp> <namespace> <symbol> (<name>=<file> | --list <index>)...");

  std::vector<EmbedInput> inputs;
  // Prints the reason itself when a file cannot be read, so callers only have to return 1.
  auto add = [&](std::string name, const std::filesystem::path& file) -> bool {
    auto bytes = read_binary_file(file);
    if (!bytes) {
      fail(bytes.error());
      return false;
    }
    inputs.push_back({std::move(name), std::move(*bytes)});
    return true;
  };

  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--list") {
      // Steps onto the index file's argument; the check keeps a trailing --list from reading past
      // the end of argv.
      if (++i == argc) return fail("--list needs an index file");
      std::filesystem::path index = argv[i];
      std::ifstream in(index);
      if (!in) return fail("cannot open " + index.string());
      for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (!add(line, index.parent_path() / line)) return 1;
      }
      continue;
    }
    // Splits at the first equals sign, so a file path may contain one but a name may not: a=b=c
    // gives name a and file b=c.
    auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return fail("expected <name>=<file>, got " + arg);
    if (!add(arg.substr(0, eq), arg.substr(eq + 1))) return 1;
  }

  // Reached only after every input was read, so a missing input leaves an existing output file as
  // it was.
  auto written = write_binary_file(argv[1], embedded_source(argv[2], argv[3], inputs));
  if (!written) return fail(written.error());
  return 0;
}
