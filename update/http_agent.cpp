/*
 * Runs HTTPS downloads through libcurl and hands the body to a caller's sink chunk by chunk.
 * download sets up a new handle for each call and passes a Transfer to on_body, which enforces the
 * byte limit and records why it stopped. After the transfer those records, together with curl's
 * result code, decide between success and the three kinds of error. get_text is built on download,
 * with a sink that appends to a string.
 */
#include "update/http_agent.hpp"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/text.hpp"
#include "update/address.hpp"

namespace kavra::update {

namespace {

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl's global setup has to come before the first handle. call_once makes agents built at the
// same time on other threads wait until it is done.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared by download and on_body during one transfer. delivered never exceeds limit, so
// their difference cannot wrap around.
struct Transfer {
  std::uint64_t limit = 0;
  std::uint64_t delivered = 0;
  const ChunkSink* sink = nullptr;
  bool body_started = false;
  bool limit_reached = false;
  std::optional<std::string> sink_error;
};

// Returning n lets curl go on; a smaller count makes it stop with CURLE_WRITE_ERROR. With limit
// 100, 90 delivered and a chunk of 30, the sink gets 10 bytes, limit_reached is set and 0 is
// returned. A body of exactly the limit ends normally.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->body_started = true;
  const std::uint64_t room = t->limit - t->delivered;
  const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, room));
  if (take > 0) {
    std::expected<void, std::string> ok =
        (*t->sink)(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), take));
    if (!ok) {
      t->sink_error = std::move(ok.error());
      return 0;
    }
    t->delivered += take;
  }
  if (take < n) {
    t->limit_reached = true;
    return 0;  // ends the transfer; what lies beyond the limit is never read
  }
  return n;
}

// A peer that closes while TLS writes to it raises SIGPIPE in the writing thread; while a
// transfer runs the signal stays blocked in this thread, and one left pending is taken
// before the thread's mask comes back. Nothing process-wide is changed.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeBlocked() {
    sigset_t pending;
    sigpending(&pending);
    // A signal is taken only if the thread did not already block SIGPIPE before; otherwise the
    // pending one is left for the code that blocked it.
    if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&previous_, SIGPIPE) != 1) {
      // A zero timeout makes sigtimedwait poll instead of waiting. This must come before the mask
      // is restored, or the pending signal would be delivered at that moment.
      const timespec now{0, 0};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
};

// At least 1, because curl reads 0 as "no limit" or "use the default". A deadline already past
// gives a negative count and so becomes 1 ms.
long milliseconds(std::chrono::milliseconds ms) { return static_cast<long>(std::max<std::int64_t>(1, ms.count())); }

}  // namespace

HttpAgent::HttpAgent(AgentSettings settings) : settings_(std::move(settings)) { init_curl_once(); }

std::expected<void, TransferError> HttpAgent::download(std::string_view address, std::uint64_t limit,
                                                       const ChunkSink& sink) const {
  // curl needs a null-terminated string, which a string_view does not promise.
  const std::string url(address);
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return std::unexpected(TransferError{TransferError::Kind::Request, "out of memory"});
  CURL* h = curl.get();
  Transfer transfer;
  transfer.limit = limit;
  transfer.sink = &sink;
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for its timeouts, which does not suit a process with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
  // Turns a status of 400 or above into a failure, so that an error page is not taken for the
  // body.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // Only the given anchors: the library's built-in bundle and folder are switched off.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  // CURL_BLOB_COPY makes curl take its own copy, so the settings are only read despite the
  // const_cast.
  curl_blob anchors{const_cast<char*>(settings_.trust_anchors_pem.data()), settings_.trust_anchors_pem.size(),
                    CURL_BLOB_COPY};
  curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &anchors);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // This is the lowest version accepted; newer ones may still be negotiated.
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(settings_.connect_timeout));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // curl counts whole seconds here, so the limit is rounded up: 20000 ms gives 20 and 1500 ms
  // gives 2. The minimum of 1 matters because 0 would turn the stall check off.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                   std::max<long>(1, static_cast<long>((settings_.stall_limit.count() + 999) / 1000)));
  if (settings_.deadline) {
    // Measured anew for each transfer, so several downloads by one agent share the same end
    // instant.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*settings_.deadline - std::chrono::steady_clock::now());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, milliseconds(left));
  }
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(k_transfer_buffer));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

  CURLcode rc;
  {
    const SigpipeBlocked quiet;
    rc = curl_easy_perform(h);
  }
  // Stopping at the limit also shows up as a write error, because on_body returned 0, yet it
  // counts as success.
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && transfer.limit_reached)) return {};
  // Checked before curl's own text, which would report just a failed write and lose the sink's
  // reason.
  if (transfer.sink_error) {
    return std::unexpected(TransferError{TransferError::Kind::Sink, std::move(*transfer.sink_error)});
  }
  // curl may leave the buffer empty, so the general text for the code stands in.
  std::string text = error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(rc));
  const auto kind = transfer.body_started ? TransferError::Kind::Read : TransferError::Kind::Request;
  return std::unexpected(TransferError{kind, without_userinfo(std::move(text), address)});
}

std::expected<std::string, std::string> HttpAgent::get_text(std::string_view address) const {
  std::string body;
  const ChunkSink append = [&](std::span<const std::uint8_t> chunk) -> std::expected<void, std::string> {
    body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return {};
  };
  // A longer body is cut at k_text_limit without an error. If the cut falls inside a multi-byte
  // character, the UTF-8 check below fails.
  std::expected<void, TransferError> done = download(address, k_text_limit, append);
  if (!done) {
    if (done.error().kind == TransferError::Kind::Request) return std::unexpected(std::move(done.error().text));
    return std::unexpected(address_for_display(address) + ": " + done.error().text);
  }
  if (!core::is_valid_utf8(body)) {
    return std::unexpected(address_for_display(address) + ": stream did not contain valid UTF-8");
  }
  return body;
}

}  // namespace kavra::update
