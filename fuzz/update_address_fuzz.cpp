// Addresses of the update service: a base and a reference (split at the first NUL byte) through
// the relative-reference resolution, and any address through the texts that hide user
// information. A resolved address of an https base stays https, and hiding an https address's user
// information twice changes nothing more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/address.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavra::update;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), input.size());
  const std::string_view base = input.substr(0, split);
  const std::string_view reference = split < input.size() ? input.substr(split + 1) : std::string_view();

  const std::string shown = address_for_display(base);
  // Of an address (not of any text), what is shown has no user information left to hide.
  if (base.starts_with("https://") && address_for_display(shown) != shown) __builtin_trap();
  (void)without_userinfo(std::string(reference), base);

  if (const auto resolved = resolve_address(base, reference)) {
    (void)address_for_display(*resolved);
    // A redirect or a patch file of an https manifest never leaves https by resolution alone.
    if (base.starts_with("https://") && !reference.empty() && reference.find(':') == std::string_view::npos &&
        !resolved->starts_with("https://")) {
      __builtin_trap();
    }
  }
  return 0;
}
