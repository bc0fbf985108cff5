#pragma once
// A label, widget id or number built for one frame on the stack: the toolkit copies what it
// needs, so the frame that draws it allocates nothing. A result longer than the buffer is cut at
// a whole UTF-8 character.

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace kavra::ui {

template <std::size_t N = 128>
class ShortText {
  static_assert(N >= 2);

 public:
  ShortText() = default;
  template <class... Args>
  explicit ShortText(fmt::format_string<Args...> format, Args&&... args) {
    const auto written = fmt::format_to_n(bytes_.data(), N, format, std::forward<Args>(args)...);
    size_ = written.size < N ? written.size : cut_before_character_at(N - 1);
    bytes_[size_] = '\0';
  }

  const char* c_str() const { return bytes_.data(); }
  const char* end() const { return bytes_.data() + size_; }
  std::string_view view() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  // Where the character holding byte `last` starts: the text ends there.
  std::size_t cut_before_character_at(std::size_t last) const {
    std::size_t end = last;
    while (end > 0 && (static_cast<unsigned char>(bytes_[end]) & 0xC0u) == 0x80u) --end;
    return end;
  }

  std::array<char, N> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace kavra::ui
