#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/net/http.h"
#include "support/loopback_server.h"

namespace fs = std::filesystem;
using engine::net::HttpRequest;

namespace {

// A self-signed certificate for the loopback address, made on the spot.
struct SelfSigned {
  fs::path dir, cert, key;
  explicit SelfSigned(const char* alt_names) {
    char tmpl[] = "/tmp/ramparts-tls-XXXXXX";
    dir = ::mkdtemp(tmpl);
    cert = dir / "cert.pem";
    key = dir / "key.pem";
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("ramparts test"),
                               -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_subject_alt_name, alt_names}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(x, pkey, EVP_sha256());
    FILE* f = std::fopen(cert.c_str(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(key.c_str(), "w");
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(pkey);
  }
  ~SelfSigned() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

class TlsServer {
 public:
  explicit TlsServer(const SelfSigned& certs) : server_(certs.cert.string(), certs.key.string()) {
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
  SelfSigned good("IP:127.0.0.1");
  SelfSigned other_host("DNS:game.example");
  struct Case {
    const char* what;
    const SelfSigned* served;
    const SelfSigned* trusted;  // null: the system store only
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
      EXPECT_TRUE(req->Body().empty());
    }
  }
  engine::net::Settings() = saved;
}

}  // namespace
