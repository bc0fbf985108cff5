#pragma once
// Looking through the test process's own writable memory (its heap, stacks, globals and anonymous
// mappings, read through /proc/self/maps and /proc/self/mem) for a text: where a secret the program
// should have wiped is still kept. The sanitizer's shadow memory (mappings of a gigabyte and more) is
// left out. Linux only.

#include <string>
#include <string_view>
#include <vector>

namespace kavra::test {

// One line per place `text` lies at ("[heap] 0x55d0c2a1b2c0", "anonymous 0x7f3a10000040"); empty when
// it lies nowhere. `text` itself must live in memory that is not writable (a string literal), or the
// search finds it there.
std::vector<std::string> writable_places_of(std::string_view text);

}  // namespace kavra::test
