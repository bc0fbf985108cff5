#include "platform/socket.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kavra::platform {
namespace {

using namespace std::chrono_literals;

struct Pair {
  TcpListener listener;
  TcpStream client;
  TcpStream server;
};

Pair connected_pair() {
  Pair pair;
  auto listener = TcpListener::bind_loopback();
  EXPECT_TRUE(listener) << listener.error();
  pair.listener = std::move(*listener);
  auto client = TcpStream::connect("127.0.0.1", pair.listener.port(), 5s);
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
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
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
  for (int i = 0; i < 100 && !failed; ++i) failed = !p.client.write_all(chunk, 1s);
  EXPECT_TRUE(failed);
}

TEST(TcpStream, ConnectFailuresNameTheAddress) {
  std::uint16_t port = 0;
  {
    auto listener = TcpListener::bind_loopback();
    ASSERT_TRUE(listener);
    port = listener->port();
  }  // closed again: nothing listens there now
  auto refused = TcpStream::connect("127.0.0.1", port, 2s);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("127.0.0.1:" + std::to_string(port)), std::string::npos) << refused.error();

  auto unresolved = TcpStream::connect("no-such-host.invalid", 7171, 2s);
  ASSERT_FALSE(unresolved);
  EXPECT_NE(unresolved.error().find("no-such-host.invalid"), std::string::npos) << unresolved.error();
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
