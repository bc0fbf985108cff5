#pragma once
// A list with a capacity fixed at compile time, held in place: for the short lists a frame builds
// every frame (the drawn floors, the status badges), which then allocate nothing. A push beyond
// the capacity is refused.

#include <array>
#include <cstddef>

namespace kavra::ui {

template <class T, std::size_t N>
class FixedList {
 public:
  // False when the list is full and `value` was not added.
  bool push_back(const T& value) {
    if (size_ == N) return false;
    items_[size_++] = value;
    return true;
  }
  void clear() { size_ = 0; }

  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  static constexpr std::size_t capacity() { return N; }

 private:
  std::array<T, N> items_{};
  std::size_t size_ = 0;
};

}  // namespace kavra::ui
