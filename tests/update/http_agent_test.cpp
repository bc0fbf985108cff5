#include "update/http_agent.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/local_https_server.hpp"
#include "tests/support/test_ca.hpp"

namespace kavra::update {
namespace {

using test::HttpReply;

class HttpAgentTest : public ::testing::Test {
 protected:
  HttpAgentTest() { server_.route("/text", HttpReply::ok("hello\n")); }

  AgentSettings settings() const {
    AgentSettings s;
    s.trust_anchors_pem = ca_.cert_pem();
    return s;
  }
  std::string fetch(const std::string& url, AgentSettings s) const {
    std::expected<std::string, std::string> r = HttpAgent(std::move(s)).get_text(url);
    return r ? "body:" + *r : "error:" + r.error();
  }
  std::string fetch(const std::string& url) const { return fetch(url, settings()); }
  std::string port() const { return std::to_string(server_.port()); }

  test::TestCa ca_ = test::TestCa::generate();
  test::LocalHttpsServer server_{ca_.issue_server({}, {"127.0.0.1"})};
};

TEST_F(HttpAgentTest, FetchesOverHttpsTrustingOnlyTheGivenAnchors) {
  EXPECT_EQ(fetch(server_.url("/text")), "body:hello\n");

  // The same server is refused by an agent that trusts another root, and by one that
  // trusts nothing beyond the empty set (the system's own bundle is never consulted).
  AgentSettings other = settings();
  other.trust_anchors_pem = test::TestCa::generate("Another Root").cert_pem();
  EXPECT_TRUE(fetch(server_.url("/text"), other).starts_with("error:"));
  AgentSettings none = settings();
  none.trust_anchors_pem.clear();
  EXPECT_TRUE(fetch(server_.url("/text"), none).starts_with("error:"));
}

TEST_F(HttpAgentTest, RefusesAServerWhoseCertificateNamesAnotherHost) {
  test::LocalHttpsServer elsewhere(ca_.issue_server({"updates.example"}, {}));
  elsewhere.route("/text", HttpReply::ok("x"));
  EXPECT_TRUE(fetch(elsewhere.url("/text")).starts_with("error:"));
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(HttpAgentTest, OnlyHttpsAddressesAndRedirectsAreFollowed) {
  server_.route("/r1", HttpReply::redirect("/text"));
  server_.route("/r2", HttpReply::redirect("/r1"));
  server_.route("/r3", HttpReply::redirect("/r2"));
  server_.route("/r4", HttpReply::redirect("/r3"));
  server_.route("/to-http", HttpReply::redirect("http://127.0.0.1:" + port() + "/text"));
  struct Case {
    std::string url;
    bool ok;
  };
  for (const Case& c :
       {Case{server_.url("/r3"), true}, Case{server_.url("/r4"), false}, Case{server_.url("/to-http"), false},
        Case{"http://127.0.0.1:" + port() + "/text", false}, Case{server_.url("/missing"), false}}) {
    const std::string result = fetch(c.url);
    EXPECT_EQ(result.starts_with("body:"), c.ok) << c.url << " -> " << result;
  }
  EXPECT_TRUE(fetch(server_.url("/missing")).find("404") != std::string::npos);
}

TEST_F(HttpAgentTest, TextsAreCutAtTheLimitAndMustBeUtf8) {
  server_.route("/long", HttpReply::ok(std::string(k_text_limit + 100, 'x')));
  EXPECT_EQ(fetch(server_.url("/long")), "body:" + std::string(k_text_limit, 'x'));

  server_.route("/latin1", HttpReply::ok("caf\xe9\n"));
  const std::string url = "https://user:secret@127.0.0.1:" + port() + "/latin1";
  const std::string result = fetch(url);
  EXPECT_TRUE(result.starts_with("error:https://127.0.0.1:" + port() + "/latin1: ")) << result;
  EXPECT_EQ(result.find("secret"), std::string::npos) << result;
}

TEST_F(HttpAgentTest, UserInformationNeverReachesAnErrorText) {
  for (const char* path : {"/missing", "/to-nowhere"}) {
    server_.route("/to-nowhere", HttpReply::redirect("https://user:secret@127.0.0.1:1/x"));
    const std::string result = fetch("https://user:secret@127.0.0.1:" + port() + path);
    EXPECT_TRUE(result.starts_with("error:")) << result;
    EXPECT_EQ(result.find("secret"), std::string::npos) << result;
  }
}

TEST_F(HttpAgentTest, TransfersEndAtTheDeadlineAndWhenNothingArrives) {
  HttpReply trickle = HttpReply::ok(std::string(2000, 'x'));
  trickle.trickle = std::chrono::milliseconds(20);
  server_.route("/trickle", trickle);
  AgentSettings deadline = settings();
  deadline.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  EXPECT_TRUE(fetch(server_.url("/trickle"), deadline).starts_with("error:"));

  HttpReply stall = HttpReply::ok("never sent");
  stall.stall = true;
  server_.route("/stall", stall);
  AgentSettings quiet = settings();
  quiet.stall_limit = std::chrono::milliseconds(1000);
  EXPECT_TRUE(fetch(server_.url("/stall"), quiet).starts_with("error:"));
}

TEST_F(HttpAgentTest, DownloadsTellARefusedRequestFromABrokenBody) {
  HttpReply cut = HttpReply::ok("partial");
  cut.announced_length = 100;
  server_.route("/cut", cut);
  const HttpAgent agent(settings());
  std::string received;
  const ChunkSink sink = [&](std::span<const std::uint8_t> c) -> std::expected<void, std::string> {
    received.append(reinterpret_cast<const char*>(c.data()), c.size());
    return {};
  };
  std::expected<void, TransferError> r = agent.download(server_.url("/cut"), 1000, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransferError::Kind::Read);
  EXPECT_EQ(received, "partial");

  r = agent.download(server_.url("/missing"), 1000, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransferError::Kind::Request);

  const ChunkSink refuse = [](std::span<const std::uint8_t>) -> std::expected<void, std::string> {
    return std::unexpected(std::string("disk full"));
  };
  r = agent.download(server_.url("/text"), 1000, refuse);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransferError::Kind::Sink);
  EXPECT_EQ(r.error().text, "disk full");
}

}  // namespace
}  // namespace kavra::update
