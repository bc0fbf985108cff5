/*
 * Checks TCP streams, listeners and address lookup over real loopback sockets. connected_pair
 * opens a listener, connects to its port and accepts, and the stream tests that use it then write
 * at one end or read at the other. Failures are told apart by kind (timed out or closed) or by
 * exact text. Waits of 20 to 50 ms are used where a timeout is the expected result, and waits of
 * seconds elsewhere.
 */
#include "platform/socket.hpp"

#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kavra::platform {
namespace {

using namespace std::chrono_literals;

// Keeps the listener beside both ends of one connection, so that all three live as long as the
// test holds the pair.
struct Pair {
  TcpListener listener;
  TcpStream client;
  TcpStream server;
};

Pair connected_pair() {
  Pair pair;
  auto listener = TcpListener::bind_loopback();
  // EXPECT is used because ASSERT returns without a value and so only fits functions returning
  // void.
  EXPECT_TRUE(listener) << listener.error();
  pair.listener = std::move(*listener);
  // The system finishes the handshake for a listening socket before accept is called, so one
  // thread can connect first and accept afterwards.
  auto client = TcpStream::connect_any("127.0.0.1", pair.listener.port(), 5s);
  EXPECT_TRUE(client) << client.error();
  pair.client = std::move(*client);
  auto server = pair.listener.accept(5s);
  EXPECT_TRUE(server) << server.error().message;
  pair.server = std::move(*server);
  return pair;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TcpStream, BytesWrittenArriveWhole) {
  Pair p = connected_pair();
  std::vector<std::uint8_t> big(1 << 20);
  // The values step by 7 modulo 256, so a lost byte or two swapped neighbours break the pattern.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  // A second thread writes because 1 MiB may not fit in the socket buffers, and write_all would
  // then wait for a reader that never comes.
  std::thread writer([&] { ASSERT_TRUE(p.client.write_all(big, 10s)); });
  std::vector<std::uint8_t> got(big.size());
  ASSERT_TRUE(p.server.read_exact(got, 10s));
  writer.join();
  EXPECT_EQ(got, big);
}

TEST(TcpStream, ReadsTellTimeOutFromClosedConnection) {
  Pair p = connected_pair();
  std::array<std::uint8_t, 4> buffer{};
  auto waited = p.server.read_some(buffer, 30ms);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error().kind, SocketError::Kind::TimedOut);

  // Two bytes of four, then the peer closes: read_exact reports Closed.
  ASSERT_TRUE(p.client.write_all(as_bytes("ab")));
  p.client = TcpStream();
  auto partial = p.server.read_exact(buffer, 5s);
  ASSERT_FALSE(partial);
  EXPECT_EQ(partial.error().kind, SocketError::Kind::Closed);
  EXPECT_EQ(partial.error().message, "failed to fill whole buffer");
}

TEST(TcpStream, ReadExactTimesOutOnAPartialMessage) {
  Pair p = connected_pair();
  ASSERT_TRUE(p.client.write_all(as_bytes("ab")));
  std::array<std::uint8_t, 4> buffer{};
  auto result = p.server.read_exact(buffer, 50ms);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, SocketError::Kind::TimedOut);
}

TEST(TcpStream, WritingToAClosedPeerIsAnErrorNotASignal) {
  Pair p = connected_pair();
  p.server = TcpStream();
  std::vector<std::uint8_t> chunk(64 * 1024, 1);
  bool failed = false;
  // The first writes may succeed, since the system takes bytes before it learns that the peer is
  // gone. Up to 100 chunks, 6,553,600 bytes, give the error time to appear. A SIGPIPE would end
  // the test program here.
  for (int i = 0; i < 100 && !failed; ++i) failed = !p.client.write_all(chunk, 1s);
  EXPECT_TRUE(failed);
}

// A loopback port nothing listens on.
std::uint16_t closed_port() {
  // The listener closes on return, which leaves a port that was in use only a moment ago.
  auto listener = TcpListener::bind_loopback();
  EXPECT_TRUE(listener);
  return listener ? listener->port() : 1;
}

SocketAddress loopback(std::uint16_t port) {
  auto addresses = resolve_addresses("127.0.0.1", port);
  EXPECT_TRUE(addresses && addresses->size() == 1u);
  return addresses && !addresses->empty() ? addresses->front() : SocketAddress{};
}

// The texts reach the login screen and the disconnect reason as they are: the system's and the
// resolver's own words, never wrapped.
TEST(TcpStream, ConnectFailuresAreTheSystemsOrTheResolversOwnText) {
  auto refused = TcpStream::connect_any("127.0.0.1", closed_port(), 2s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Connection refused");

  auto unresolved = TcpStream::connect_any("no-such-host.invalid", 7171, 2s);
  ASSERT_FALSE(unresolved);
  // Names under .invalid never resolve, but the error depends on whether a name server answers, so
  // four texts are accepted.
  const std::vector<std::string> resolver_texts = {::gai_strerror(EAI_NONAME), ::gai_strerror(EAI_AGAIN),
                                                   ::gai_strerror(EAI_FAIL), ::gai_strerror(EAI_NODATA)};
  EXPECT_NE(std::find(resolver_texts.begin(), resolver_texts.end(), unresolved.error()), resolver_texts.end())
      << unresolved.error();

  auto none = TcpStream::connect_first({}, 2s);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "could not resolve to any addresses");
}

TEST(TcpStream, TheWalkStopsAtTheFirstAddressThatAcceptsAndOtherwiseGivesTheLastError) {
  auto listener = TcpListener::bind_loopback();
  ASSERT_TRUE(listener);
  const std::vector<SocketAddress> refused_then_open = {loopback(closed_port()), loopback(listener->port())};
  auto connected = TcpStream::connect_first(refused_then_open, 2s);
  ASSERT_TRUE(connected) << connected.error();
  // The refused address comes first, so the listener's own accept is the connection made.
  EXPECT_TRUE(listener->accept(2s));

  const std::vector<SocketAddress> both_refused = {loopback(closed_port()), loopback(closed_port())};
  auto failed = TcpStream::connect_first(both_refused, 2s);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Connection refused");
}

TEST(ResolveAddresses, AnAddressLiteralIsItsOwnOneAddress) {
  for (const auto& [host, family] : {std::pair{"127.0.0.1", AF_INET}, std::pair{"::1", AF_INET6}}) {
    auto addresses = resolve_addresses(host, 7171);
    ASSERT_TRUE(addresses) << host;
    ASSERT_EQ(addresses->size(), 1u) << host;
    EXPECT_EQ(addresses->front().storage.ss_family, family) << host;
  }
}

TEST(TcpListener, AcceptTimesOut) {
  auto listener = TcpListener::bind_loopback();
  ASSERT_TRUE(listener);
  auto result = listener->accept(20ms);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, SocketError::Kind::TimedOut);
}

}  // namespace
}  // namespace kavra::platform
