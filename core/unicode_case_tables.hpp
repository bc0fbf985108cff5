#pragma once
// Unicode case-mapping tables (generated into unicode_case_tables.cpp by
// tools/gen_unicode_tables.py). Used by the case helpers in core/text.

#include <cstddef>
#include <cstdint>

namespace kavra::core::unicode {

// A code point that maps to exactly one other code point.
struct CaseMapping {
  std::uint32_t from;
  std::uint32_t to;
};

// A code point that maps to two or three code points ("ß" -> "SS").
struct CaseExpansion {
  std::uint32_t from;
  std::uint8_t count;
  std::uint32_t to[3];
};

extern const char* const k_unicode_version;
extern const CaseMapping k_upper_simple[];
extern const std::size_t k_upper_simple_size;
extern const CaseExpansion k_upper_special[];
extern const std::size_t k_upper_special_size;
extern const CaseMapping k_lower_simple[];
extern const std::size_t k_lower_simple_size;
extern const CaseExpansion k_lower_special[];
extern const std::size_t k_lower_special_size;

}  // namespace kavra::core::unicode
