#pragma once
// The one HTTP client of the updater: HTTPS only (also across at most three redirects),
// certificates checked against the given trust anchors alone, and time limits on every
// transfer. Each updater thread builds its own agent.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kavra::update {

inline constexpr std::size_t k_transfer_buffer = 262144;
inline constexpr std::size_t k_text_limit = 65536;

struct AgentSettings {
  std::string trust_anchors_pem;  // the only certificates a server may chain to
  std::chrono::milliseconds connect_timeout{5000};
  // A transfer that receives no byte for this long ends (less than 1 byte/s over it).
  std::chrono::milliseconds stall_limit{20000};
  // Every transfer of the agent ends by this instant, when set.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct TransferError {
  enum class Kind {
    Request,  // no body arrived: connection, TLS, redirect or status failure
    Read,     // the body broke off
    Sink,     // the receiver refused a chunk
  };
  Kind kind;
  std::string text;  // never shows the address's user information
};

// Takes one chunk of the body; an error ends the transfer.
using ChunkSink = std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>;

class HttpAgent {
 public:
  explicit HttpAgent(AgentSettings settings);

  // One GET; the body is read up to `limit` bytes and the rest is left unread (not an
  // error). Chunks are at most k_transfer_buffer bytes.
  std::expected<void, TransferError> download(std::string_view address, std::uint64_t limit,
                                              const ChunkSink& sink) const;

  // The body as UTF-8 text, at most k_text_limit bytes; invalid UTF-8 fails with
  // "<address>: <error>".
  std::expected<std::string, std::string> get_text(std::string_view address) const;

 private:
  AgentSettings settings_;
};

}  // namespace kavra::update
