#pragma once
// File names made from names chosen by players (character names for the per-character files,
// and the names in frame-dump files).

#include <string>
#include <string_view>

namespace kavra::core {

// Keeps every ASCII letter, ASCII digit, "-", "_" and space of the name and replaces every other
// character by one "_", whatever its UTF-8 length, so the result has as many characters as the
// name. Nothing is trimmed or case-changed and there is no length limit; "" stays "". The result
// never holds a path separator or a dot, so it cannot leave the folder it is joined to.
// Bytes that are not UTF-8 count one character per maximal invalid subpart.
std::string sanitize_file_stem(std::string_view name);

}  // namespace kavra::core
