#pragma once
// Writes a C++ source that embeds files as byte arrays.
//
// The source defines, in the given namespace,
//     extern const kavra::embedded::File <symbol>[];
//     extern const std::size_t <symbol>_count;
// with one entry per input, in input order. Inputs with identical contents share one array.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace kavra::tools {

struct EmbedInput {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::string embedded_source(std::string_view cpp_namespace, std::string_view symbol,
                            const std::vector<EmbedInput>& inputs);

std::expected<std::vector<std::uint8_t>, std::string> read_binary_file(const std::filesystem::path& path);
std::expected<void, std::string> write_binary_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace kavra::tools
