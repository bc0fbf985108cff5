/*
 * Runs a TLS listener on loopback: an acceptor thread polls for connections and starts a thread
 * for each, which does the handshake, reads one GET head, looks the reply up by path and closes.
 * The mutex guards the routes, the request log and the connection list, while the atomic stop flag
 * is polled by the loops that wait, so threads end by themselves. The TLS context and the port
 * must be ready before the acceptor starts, and the acceptor must be joined before the connection
 * threads are collected.
 */
#include "tests/support/local_https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kavra::test {

struct LocalHttpsServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() { SSL_CTX_free(ctx); }
};

namespace {

// True once the peer has closed (or sent something) — the client left a stalled reply.
bool peer_gone(int fd) {
  // The zero timeout makes this a glance and not a wait. Hang-ups and errors count too, since poll
  // reports them without being asked.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

bool write_all(SSL* ssl, const std::string& bytes) {
  std::size_t at = 0;
  // A short write continues from where it stopped. An empty string returns true without calling
  // SSL_write, so a reply without a body passes.
  while (at < bytes.size()) {
    const int n = SSL_write(ssl, bytes.data() + at, static_cast<int>(bytes.size() - at));
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

LocalHttpsServer::LocalHttpsServer(const TestCertificate& certificate) : tls_(std::make_unique<Tls>()) {
  tls_->ctx = SSL_CTX_new(TLS_server_method());
  BIO* bio = BIO_new_mem_buf(certificate.cert_pem.data(), static_cast<int>(certificate.cert_pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  bio = BIO_new_mem_buf(certificate.key_pem.data(), static_cast<int>(certificate.key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (cert == nullptr || key == nullptr || SSL_CTX_use_certificate(tls_->ctx, cert) != 1 ||
      SSL_CTX_use_PrivateKey(tls_->ctx, key) != 1) {
    throw std::runtime_error("local HTTPS server: unusable certificate");
  }
  // The context holds its own references to the certificate and the key by now, so the local ones
  // can go.
  X509_free(cert);
  EVP_PKEY_free(key);

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so bind lets the kernel pick a free one, and getsockname then reads it
  // back into this same struct.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    throw std::runtime_error("local HTTPS server: cannot listen");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LocalHttpsServer::~LocalHttpsServer() {
  stopping_ = true;
  // After this join no thread adds to connections_, so the swap below catches all that were
  // started.
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> connections;
  {
    std::lock_guard guard(mutex_);
    connections.swap(connections_);
  }
  // Joined without the mutex: serve() locks it to look up a route, and joining while holding it
  // would deadlock.
  for (std::thread& t : connections) t.join();
}

void LocalHttpsServer::route(const std::string& path, HttpReply reply) {
  std::lock_guard guard(mutex_);
  routes_[path] = std::move(reply);
}

std::string LocalHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpsServer::requests() const {
  std::lock_guard guard(mutex_);
  return requests_;
}

void LocalHttpsServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The wait of 20 ms bounds how long the destructor waits for this loop to see the stop flag.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard guard(mutex_);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void LocalHttpsServer::serve(int fd) {
  // A client that leaves early must not end the test program with SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // The mask covers just this thread. A write to a closed connection then comes back as an error,
  // which write_all turns into false.
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  // Receives give up after 200 ms and show up as SSL_ERROR_WANT_READ, which lets the two loops
  // below recheck the stop flag instead of blocking on a silent client.
  timeval timeout{0, 200000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  SSL* ssl = SSL_new(tls_->ctx);
  SSL_set_fd(ssl, fd);
  std::string head;
  // A client loading a large trust bundle may take a while to say hello.
  bool ok = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stopping_ && std::chrono::steady_clock::now() < give_up) {
    // Calling this again after a timeout resumes the handshake where it stood.
    const int r = SSL_accept(ssl);
    if (r == 1) {
      ok = true;
      break;
    }
    const int e = SSL_get_error(ssl, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
  }
  // The size is tested before each read, so the head can pass 16384 by at most 1023 bytes.
  while (ok && !stopping_ && head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
    char buffer[1024];
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n > 0) {
      head.append(buffer, static_cast<std::size_t>(n));
    } else if (SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ) {
      ok = false;
    }
  }
  if (ok && head.starts_with("GET ")) {
    // For "GET /a?b=1 HTTP/1.1" the next space is at 10, so the path is the 6 characters from 4
    // on: "/a?b=1".
    const std::size_t end = head.find(' ', 4);
    const std::string path = head.substr(4, end - 4);
    HttpReply reply = HttpReply::ok("not found\n");
    reply.status = 404;
    {
      std::lock_guard guard(mutex_);
      // Logged before the lookup, so requests() also lists paths that get 404. The reply is copied
      // under the lock, which leaves route() free to replace the entry while this one is being
      // sent.
      requests_.push_back(path);
      if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    out += "Content-Length: " + std::to_string(reply.announced_length.value_or(reply.body.size())) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (write_all(ssl, out)) {
      // A stalled reply wins over a trickled one when both are set.
      if (reply.stall) {
        while (!stopping_ && !peer_gone(fd)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else if (reply.trickle.count() > 0) {
        for (char c : reply.body) {
          std::this_thread::sleep_for(reply.trickle);
          if (stopping_ || !write_all(ssl, std::string(1, c))) break;
        }
      } else {
        write_all(ssl, reply.body);
      }
    }
  }
  SSL_shutdown(ssl);
  SSL_free(ssl);
  ::close(fd);
}

}  // namespace kavra::test
