#pragma once
// A small HTTPS server on 127.0.0.1 (ephemeral port) for updater tests: it serves fixed
// replies by path, one thread per connection, and stops when destroyed.
//
//   LocalHttpsServer server(ca.issue_server({}, {"127.0.0.1"}));
//   server.route("/manifest.txt", HttpReply::ok(text));
//   ... fetch server.url("/manifest.txt") with ca.cert_pem() as the only anchor ...

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/test_ca.hpp"

namespace kavra::test {

struct HttpReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Sends the body one byte at a time with this pause before each.
  std::chrono::milliseconds trickle{0};
  // Sends the head and then nothing, until the client leaves or the server stops.
  bool stall = false;
  // Announces this length but sends only `body` and closes: an interrupted transfer.
  std::optional<std::size_t> announced_length;

  static HttpReply ok(std::string body) {
    HttpReply reply;
    reply.body = std::move(body);
    return reply;
  }
  static HttpReply redirect(std::string location) {
    HttpReply reply;
    reply.status = 302;
    reply.headers = {{"Location", std::move(location)}};
    return reply;
  }
};

class LocalHttpsServer {
 public:
  explicit LocalHttpsServer(const TestCertificate& certificate);
  ~LocalHttpsServer();
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  // Replies to GET requests for `path` (query included); other paths get 404.
  void route(const std::string& path, HttpReply reply);
  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;
  // The paths requested so far, in order.
  std::vector<std::string> requests() const;

 private:
  void accept_loop();
  void serve(int fd);

  struct Tls;
  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, HttpReply> routes_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace kavra::test
