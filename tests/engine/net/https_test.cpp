/*
 * Checks that the HTTPS client verifies both who issued a server's certificate and which host it
 * names. Each case starts a TLS server on the loopback interface with a generated certificate,
 * points the client's global CA setting at the trusted one, and pumps a single request to its end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/net/http.h"
#include "support/loopback_server.h"
#include "support/self_signed.h"

namespace fs = std::filesystem;
using engine::net::HttpRequest;

namespace {

// Keeps a TLS server running for the lifetime of the object, with its one route registered before
// the start.
class TlsServer {
 public:
  explicit TlsServer(const testsupport::SelfSigned& certs) : server_(certs.cert.string(), certs.key.string()) {
    server_.Get("/version.xml", [](const testsupport::Request&, testsupport::Reply& res) {
      res.Set("<Root><Item version=\"1.0.3\"/></Root>", "text/xml");
    });
    server_.Start();
  }
  std::string Url() const { return server_.Url("/version.xml"); }

 private:
  testsupport::HttpServer server_;
};

void RunUntilDone(HttpRequest& req) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!req.IsDone() && std::chrono::steady_clock::now() < end) engine::net::PumpWait(10);
}

TEST(Https, CertificatesAreChecked) {
  testsupport::SelfSigned good("IP:127.0.0.1");
  // Valid for a host name only, while the request goes to an IP address. Trusting this certificate
  // must therefore not be enough.
  testsupport::SelfSigned other_host("DNS:game.example");
  struct Case {
    const char* what;
    const testsupport::SelfSigned* served;
    const testsupport::SelfSigned* trusted;  // null: the system store only
    bool ok;
  };
  const Case cases[] = {
      {"unknown issuer", &good, nullptr, false},
      {"trusted issuer, matching address", &good, &good, true},
      {"trusted issuer, other host name", &other_host, &other_host, false},
  };
  const auto saved = engine::net::Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TlsServer server(*c.served);
    // Assigned for every row, so trust given in one case does not carry over into the next.
    engine::net::Settings().ca_file = c.trusted ? c.trusted->cert.string() : std::string();
    auto req = HttpRequest::Get(server.Url());
    RunUntilDone(*req);
    ASSERT_TRUE(req->IsDone());
    if (c.ok) {
      EXPECT_EQ(req->Error(), "");
      EXPECT_EQ(req->Status(), 200);
      EXPECT_NE(req->Text().find("1.0.3"), std::string::npos);
    } else {
      // Refused for its certificate, not for anything else.
      EXPECT_NE(req->Error().find("certificate"), std::string::npos) << req->Error();
      // No reply data may reach the caller when the certificate is refused.
      EXPECT_TRUE(req->Body().empty());
    }
  }
  engine::net::Settings() = saved;
}

}  // namespace
