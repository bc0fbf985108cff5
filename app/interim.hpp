/*
 * Declares a few text and path helpers and implements a queue that carries values between threads,
 * from any number of senders to one receiver. make_channel creates one ChannelState and gives both
 * ends a shared pointer to it; try_send appends at the back and recv_timeout takes from the front,
 * both under its mutex. Each end records its departure in that state: the last sender to go wakes
 * a waiting receiver, and a sender learns that the receiver is gone on its next try_send.
 */
#pragma once
// FIXME: stand-ins for the shared text helpers, platform services and channel that are
// being written in core/text, core/channel and platform/. Same names and signatures; this
// file goes away when they land and the includes switch over.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace kavra::app::interim {

std::string_view trim(std::string_view text);
std::optional<std::uint16_t> parse_u16(std::string_view text);
bool is_valid_utf8(std::string_view bytes);
std::optional<std::filesystem::path> user_data_dir();
std::filesystem::path executable_dir();

enum class RecvError { Empty, Disconnected };

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  // Starts at 1 for the sender that make_channel builds, since the constructor taking a state adds
  // nothing; copying adds one, moving leaves the count alone.
  std::size_t senders = 1;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Sender(const Sender& other) : state_(other.state_) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() {
    // A moved-from sender has no state, and its share of the count went with the move.
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (--state_->senders == 0) state_->ready.notify_all();
  }
  std::expected<void, T> try_send(T value) {
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive) return std::unexpected(std::move(value));
    state_->queue.push_back(std::move(value));
    state_->ready.notify_one();
    return {};
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Receiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    // Both under the lock, so that no value can be queued after the clearing.
    state_->receiver_alive = false;
    state_->queue.clear();
  }
  std::expected<T, RecvError> try_recv() { return recv_timeout(std::chrono::milliseconds(0)); }
  std::expected<T, RecvError> recv_timeout(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    // Queued values come before the disconnect: with two left and no sender, two calls return them
    // and the third gives Disconnected. A zero timeout checks once without waiting.
    state_->ready.wait_for(lock, timeout,
                           [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) {
      T value = std::move(state_->queue.front());
      state_->queue.pop_front();
      return value;
    }
    return std::unexpected(state_->senders == 0 ? RecvError::Disconnected : RecvError::Empty);
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace kavra::app::interim
