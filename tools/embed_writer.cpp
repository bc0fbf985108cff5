#include "tools/embed_writer.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace kavra::tools {

namespace {

// Printable ASCII goes through as is; everything else as a three-digit octal escape, which can never
// swallow the character after it (a hex escape would).
void append_literal_bytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t bytes_per_line = 64;
  out += "    \"";
  std::size_t on_line = 0;
  for (std::uint8_t b : bytes) {
    if (on_line == bytes_per_line) {
      out += "\"\n    \"";
      on_line = 0;
    }
    if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?') {
      out += static_cast<char>(b);
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", b);
      out += esc;
    }
    ++on_line;
  }
  out += "\"";
}

std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string embedded_source(std::string_view cpp_namespace, std::string_view symbol,
                            const std::vector<EmbedInput>& inputs) {
  std::string out;
  out += "// Generated at build time by kavra_embed. Do not edit.\n";
  out += "#include \"core/embedded_file.hpp\"\n\n";
  out += "namespace " + std::string(cpp_namespace) + " {\n\nnamespace {\n\n";

  // Identical contents are stored once.
  std::map<std::vector<std::uint8_t>, std::size_t> array_of_contents;
  std::vector<std::size_t> array_index(inputs.size());
  std::size_t arrays = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto [it, inserted] = array_of_contents.try_emplace(inputs[i].bytes, arrays);
    array_index[i] = it->second;
    if (!inserted) continue;
    out += "// " + inputs[i].name + ", " + std::to_string(inputs[i].bytes.size()) + " bytes\n";
    // The literal's terminating zero is one byte more than the contents; the span leaves it out.
    out += "alignas(16) const unsigned char data_" + std::to_string(arrays) + "[" +
           std::to_string(inputs[i].bytes.size() + 1) + "] =\n";
    append_literal_bytes(out, inputs[i].bytes);
    out += ";\n\n";
    ++arrays;
  }
  out += "} // namespace\n\n";

  out += "extern const kavra::embedded::File " + std::string(symbol) + "[];\n";
  out += "extern const std::size_t " + std::string(symbol) + "_count;\n\n";
  out += "const kavra::embedded::File " + std::string(symbol) + "[] = {\n";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    out += "    {" + cpp_string_literal(inputs[i].name) + ", {data_" + std::to_string(array_index[i]) + ", " +
           std::to_string(inputs[i].bytes.size()) + "}},\n";
  }
  out += "};\n";
  out += "const std::size_t " + std::string(symbol) + "_count = " + std::to_string(inputs.size()) + ";\n\n";
  out += "} // namespace " + std::string(cpp_namespace) + "\n";
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> read_binary_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return bytes;
}

std::expected<void, std::string> write_binary_file(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected("cannot create " + path.string());
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) return std::unexpected("cannot write " + path.string());
  return {};
}

}  // namespace kavra::tools
