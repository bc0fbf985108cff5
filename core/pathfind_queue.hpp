#pragma once
// The open list of the windowed search: a ring of buckets by the estimate f, each bucket a chain
// of chunks of 32-bit ranks, four cache lines each. A bucket's head names its newest chunk and how many ranks
// that chunk holds in one word, so a push reads one word before it stores; every older chunk of a
// bucket is full. Entries come out in rising f and, within one f, in rising
// rank. The bucket about to be emptied is first passed through a filter that drops the entries
// made out of date since they were pushed, then sorted; only the entries that pass are ever
// taken.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "core/fatal.hpp"

namespace kavra::core::pathfind_detail {

class BucketQueue {
 public:
  // Every waiting entry lies less than this far above the f being taken.
  static constexpr std::uint32_t k_ring = std::uint32_t{1} << 18;

  // Empties the queue for a search whose first entry has estimate `f`.
  void reset(std::uint32_t f) {
    if (head_.empty()) {
      head_.assign(k_ring, k_none);
      words_.assign(k_ring / 64, 0);
    }
    // Only the buckets a search left behind are cleared.
    for (std::uint32_t s = 0; s < k_summary_words; ++s) {
      for (std::uint64_t bits = summary_[s]; bits != 0; bits &= bits - 1) {
        const std::uint32_t w = s * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
        for (std::uint64_t b = words_[w]; b != 0; b &= b - 1) {
          head_[w * 64 + static_cast<std::uint32_t>(std::countr_zero(b))] = k_none;
        }
        words_[w] = 0;
      }
      summary_[s] = 0;
    }
    used_ = 0;
    free_ = k_none;
    current_.clear();
    waiting_ = 0;
    f_ = f;
  }

  // The estimate of the entries being taken.
  std::uint32_t current_f() const noexcept { return f_; }

  // `f` is at least current_f() and less than k_ring above it.
  void push(std::uint32_t f, std::uint32_t rank) {
    if (f == f_) {
      push_current(rank);
      return;
    }
    ++waiting_;
    const std::uint32_t bucket = f & k_mask;
    const std::uint32_t head = head_[bucket];
    // An empty bucket's head (k_none) reads as a full chunk too.
    if ((head & k_count_mask) == Chunk::k_ranks) [[unlikely]] {
      start_chunk(bucket, rank);
      return;
    }
    chunks_[head >> k_count_bits].words[(head & k_count_mask) + 1] = rank;
    head_[bucket] = head + 1;
  }

  // Takes the next entry that `live(f, rank)` accepts into `f` and `rank`; false when none is
  // left. Each entry is shown to `live` once, when its bucket comes up, and is dropped when
  // refused.
  template <class Live>
  bool pop(std::uint32_t& f, std::uint32_t& rank, Live&& live) {
    while (current_.empty()) {
      if (waiting_ == 0) return false;
      load_next(live);
    }
    f = f_;
    rank = current_.back();
    current_.pop_back();
    return true;
  }

 private:
  static constexpr std::uint32_t k_mask = k_ring - 1;
  static constexpr std::uint32_t k_none = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t k_summary_words = k_ring / 64 / 64;

  // Four cache lines of a bucket's entries: the next older chunk (or the next free one) in the
  // first word, then the ranks. Most buckets fit in one, so few pushes start a chunk and few
  // loads follow a chain.
  struct alignas(64) Chunk {
    static constexpr std::uint32_t k_ranks = 63;
    std::array<std::uint32_t, k_ranks + 1> words;
    std::uint32_t& next() { return words[0]; }
  };
  // A head is the chunk's index shifted left by k_count_bits, or'ed with its count of ranks.
  static constexpr std::uint32_t k_count_bits = 6;
  static constexpr std::uint32_t k_count_mask = (std::uint32_t{1} << k_count_bits) - 1;
  static_assert(Chunk::k_ranks == k_count_mask);

  // An entry of the bucket being taken is nearer the goal than the one just taken, so it nearly
  // always goes last.
  void push_current(std::uint32_t rank) {
    if (current_.empty() || rank < current_.back()) {
      current_.push_back(rank);
    } else {
      current_.insert(std::upper_bound(current_.begin(), current_.end(), rank, std::greater<>()), rank);
    }
  }

  // Puts `rank` into a new chunk at the head of `bucket`.
  [[gnu::noinline]] void start_chunk(std::uint32_t bucket, std::uint32_t rank) {
    const std::uint32_t head = head_[bucket];
    if (head == k_none) mark(bucket);
    const std::uint32_t fresh = allocate();
    Chunk& chunk = chunks_[fresh];
    chunk.next() = head == k_none ? k_none : head >> k_count_bits;
    chunk.words[1] = rank;
    head_[bucket] = (fresh << k_count_bits) | 1;
  }

  std::uint32_t allocate() {
    if (free_ != k_none) {
      const std::uint32_t c = free_;
      free_ = chunks_[c].next();
      return c;
    }
    // Chunks of earlier searches are taken again as they are, without being cleared first.
    if (used_ == chunks_.size()) {
      if (chunks_.size() >= (k_none >> k_count_bits)) fatal("the path queue holds no more chunks than a head can name");
      chunks_.emplace_back();
    }
    return used_++;
  }

  void mark(std::uint32_t bucket) {
    words_[bucket / 64] |= std::uint64_t{1} << (bucket % 64);
    summary_[bucket / 4096] |= std::uint64_t{1} << (bucket / 64 % 64);
  }
  void unmark(std::uint32_t bucket) {
    std::uint64_t& word = words_[bucket / 64];
    word &= ~(std::uint64_t{1} << (bucket % 64));
    if (word == 0) summary_[bucket / 4096] &= ~(std::uint64_t{1} << (bucket / 64 % 64));
  }

  // The first marked bucket at or after `from` round the ring; one exists.
  std::uint32_t next_marked(std::uint32_t from) const {
    const std::uint32_t word = from / 64;
    if (const std::uint64_t bits = words_[word] & (~std::uint64_t{0} << (from % 64)); bits != 0) {
      return word * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
    }
    const std::uint32_t start = (word + 1) % (k_ring / 64);
    for (std::uint32_t i = 0; i <= k_summary_words; ++i) {
      const std::uint32_t s = (start / 64 + i) % k_summary_words;
      std::uint64_t bits = summary_[s];
      if (i == 0) bits &= ~std::uint64_t{0} << (start % 64);
      if (bits != 0) {
        const std::uint32_t w = s * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
        return w * 64 + static_cast<std::uint32_t>(std::countr_zero(words_[w]));
      }
    }
    fatal("a queue with waiting entries has a marked bucket");
  }

  // Makes the next bucket holding entries the current one: its live entries, sorted.
  template <class Live>
  void load_next(Live& live) {
    const std::uint32_t at = f_ & k_mask;
    const std::uint32_t bucket = next_marked(at);
    f_ += (bucket - at) & k_mask;
    const std::uint32_t head = head_[bucket];
    head_[bucket] = k_none;
    unmark(bucket);
    std::uint32_t c = head >> k_count_bits;
    std::uint32_t count = head & k_count_mask;
    while (c != k_none) {
      Chunk& chunk = chunks_[c];
      const std::size_t size = current_.size();
      current_.resize(size + count);
      std::uint32_t* out = current_.data() + size;
      std::size_t kept = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t rank = chunk.words[i + 1];
        out[kept] = rank;
        kept += live(f_, rank) ? 1 : 0;
      }
      current_.resize(size + kept);
      waiting_ -= count;
      const std::uint32_t next = chunk.next();
      chunk.next() = free_;
      free_ = c;
      c = next;
      count = Chunk::k_ranks;
    }
    sort_current();
  }

  // Largest first, so that the smallest is taken from the back. Buckets mostly hold a few dozen
  // entries: each is placed by counting the entries larger than it, without branches (ranks of
  // one bucket differ, and stay below 2^31).
  void sort_current() {
    std::uint32_t* v = current_.data();
    const std::size_t n = current_.size();
    if (n < 2) return;
    if (n > k_counted_sort) {
      std::sort(v, v + n, std::greater<>());
      return;
    }
    // Four ranks compared at once; the padding is smaller than every rank.
    using Lanes = std::int32_t __attribute__((vector_size(16)));
    std::array<Lanes, k_counted_sort / 4> in;
    const std::size_t groups = (n + 3) / 4;
    in[groups - 1] = Lanes{} + std::numeric_limits<std::int32_t>::min();
    std::memcpy(in.data(), v, n * sizeof(std::uint32_t));
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t value = in[i / 4][i % 4];
      Lanes larger{};
      for (std::size_t j = 0; j < groups; ++j) larger -= in[j] > value;
      v[larger[0] + larger[1] + larger[2] + larger[3]] = static_cast<std::uint32_t>(value);
    }
  }
  static constexpr std::size_t k_counted_sort = 48;

  std::uint32_t f_ = 0;                 // the estimate of the current bucket
  std::size_t waiting_ = 0;             // entries in buckets other than the current one
  std::vector<std::uint32_t> current_;  // live ranks of the current bucket, largest first
  std::vector<std::uint32_t> head_;     // per bucket: its newest chunk and its count, k_none when empty
  std::vector<Chunk> chunks_;
  std::uint32_t used_ = 0;                       // chunks of chunks_ this search has taken
  std::uint32_t free_ = k_none;                  // chunks given back, chained by `next`
  std::vector<std::uint64_t> words_;             // a bit per bucket that holds entries
  std::uint64_t summary_[k_summary_words] = {};  // a bit per word of `words_` that is not zero
};

}  // namespace kavra::core::pathfind_detail
