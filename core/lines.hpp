#pragma once
// Lines of text: splitting a text into lines and keeping a name on one line. Every settings file,
// dump and log reader of the client goes through these.

#include <string>
#include <string_view>
#include <vector>

namespace kavra::core {

// Lines split at "\n", each without a trailing "\r". A last line without "\n" counts; a "\n" at the
// very end starts no further line. The pieces view into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// Appends `text` with every "\r" and "\n" turned into a blank, so that a name from the server or
// the player stays on one line of a file or a log record.
void append_one_line(std::string& out, std::string_view text);
std::string one_line(std::string_view text);

}  // namespace kavra::core
