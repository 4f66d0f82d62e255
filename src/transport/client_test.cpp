#include "transport/client.h"

#include <gtest/gtest.h>

#include "platform/files/directory_creation.h"
#include "platform/files/whole_file.h"
#include "testsupport/fake_console.h"
#include "testsupport/temp_dir.h"

namespace tarnview::transport {
namespace {

constexpr const char* kServer = "https://console.example.com";
constexpr const char* kSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";

TEST(ServerUrlCheck, AcceptsHttpsAndLoopbackHttpOnly) {
  struct Case {
    const char* url;
    const char* error;  // "" when accepted
  };
  const std::string https = "server_url must use https (http is allowed only for localhost)";
  const Case cases[] = {
      {"https://console.example.com", ""},
      {"HTTPS://console.example.com/tenant", ""},
      {"http://localhost:8080", ""},
      {"http://127.0.0.1", ""},
      {"http://[::1]:9000", ""},
      {"http://localhost.localdomain", https.c_str()},
      {"http://LOCALHOST", https.c_str()},
      {"http://10.0.0.1", https.c_str()},
      {"ftp://console.example.com", https.c_str()},
      {"https://admin@console.example.com", "server_url must not contain credentials"},
      {"https://admin:pw@console.example.com", "server_url must not contain credentials"},
      {"console.example.com:8443", "invalid server_url \"console.example.com:8443\""},
      {"https://", "invalid server_url \"https://\""},
      {"http://a b", "invalid server_url \"http://a b\""},
      {"https://u:pass word@h", "invalid server_url \"https://u:xxxxx@h\""},
      {"https://c.example:65535", ""},
      {"https://c.example:4294967296",
       "invalid server_url \"https://c.example:4294967296\": the port must be a number from 1 "
       "to 65535"},
      {"https://c.example:0",
       "invalid server_url \"https://c.example:0\": the port must be a number from 1 to 65535"},
      {"http://localhost:65536",
       "invalid server_url \"http://localhost:65536\": the port must be a number from 1 to "
       "65535"},
  };
  for (const Case& c : cases) {
    base::Status checked = checkServerURL(c.url);
    EXPECT_EQ(checked ? "" : checked.error().text(), c.error) << c.url;
  }
}

TEST(NewWithProxy, RefusesProxiesThatAreNotHttpButKeepsTheKey) {
  struct Case {
    const char* proxy;
    const char* error;
  };
  const Case cases[] = {
      {"socks5://proxy:1080", "invalid proxy_url \"socks5://proxy:1080\""},
      {"ftp://user:secret@proxy:21", "invalid proxy_url \"ftp://user:xxxxx@proxy:21\""},
      {"http://a b:secret@proxy", "invalid proxy_url \"<url>\""},
      {"http://", "invalid proxy_url \"http:\""},
      {"http://u:secret@proxy:99999",
       "invalid proxy_url \"http://u:xxxxx@proxy:99999\": the port must be a number from 1 to "
       "65535"},
      {"http://proxy:18446744073709551617",
       "invalid proxy_url \"http://proxy:18446744073709551617\": the port must be a number "
       "from 1 to 65535"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const std::string state = dir.path("state/nested");
    base::Result<Client> client = Client::NewWithProxy(kServer, state, "0.4.5", c.proxy);
    ASSERT_FALSE(client) << c.proxy;
    EXPECT_EQ(client.error().text(), c.error);
    EXPECT_TRUE(platform::readFile(state + "/device.key")) << c.proxy;
  }
}

TEST(ClientRequests, CarryTheExchangeSettingsAndTheProxy) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  console.answer = {404, "", {}};
  base::Result<Client> direct = Client::New(kServer, dir.path("a"), "0.4.5", console.sender());
  base::Result<Client> proxied = Client::NewWithProxy(kServer, dir.path("b"), "0.4.5",
                                                      "http://u:p@proxy:3128", console.sender());
  ASSERT_TRUE(direct && proxied);
  (void)direct->FetchRules();
  (void)proxied->FetchRules();
  ASSERT_EQ(console.sent.size(), 2u);
  for (const platform::HttpRequest& request : console.sent) {
    EXPECT_EQ(request.url, std::string(kServer) + "/v1/rules");
    EXPECT_EQ(request.totalTimeout, std::chrono::seconds(30));
    EXPECT_FALSE(request.followRedirects);
    EXPECT_TRUE(request.allowHttp2);
  }
  EXPECT_EQ(console.sent[0].proxy, platform::ProxyMode::Environment);
  EXPECT_EQ(console.sent[1].proxy, platform::ProxyMode::Fixed);
  EXPECT_EQ(console.sent[1].proxyURL, "http://u:p@proxy:3128");
}

TEST(DeviceKeyFile, KeepsAGoodSeedAndReplacesADamagedOne) {
  struct Case {
    const char* name;
    std::string content;
    bool kept;
  };
  std::string upper = kSeedHex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"lower case", kSeedHex, true},
      {"upper case", upper, true},
      {"line end", std::string(kSeedHex) + "\r\n", true},
      {"62 characters", std::string(kSeedHex).substr(0, 62), false},
      {"not hexadecimal", std::string(63, 'a') + "g", false},
      {"66 characters", std::string(kSeedHex) + "00", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFile(dir.path("device.key"), c.content, 0600));
    base::Result<Client> client = Client::New(kServer, dir.path(), "0.4.5");
    ASSERT_TRUE(client) << client.error().text();
    const std::string stored = *platform::readFile(dir.path("device.key"));
    if (c.kept) {
      EXPECT_EQ(stored, c.content);
      // RFC 8032's first test vector.
      EXPECT_EQ(client->PublicKeyB64(), "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    } else {
      EXPECT_EQ(stored.size(), 64u);
      EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos) << stored;
      EXPECT_EQ(DeviceKey::fromSeed(*DeviceKey::seedOfKeyFile(stored)).publicKeyBase64(),
                client->PublicKeyB64());
    }
  }
}

TEST(DeviceKeyFile, NewKeysDifferAndAreReusedByTheNextClient) {
  testsupport::TempDir one, two;
  base::Result<Client> a = Client::New(kServer, one.path(), "0.4.5");
  base::Result<Client> b = Client::New(kServer, two.path(), "0.4.5");
  base::Result<Client> again = Client::New(kServer, one.path(), "0.4.5");
  ASSERT_TRUE(a && b && again);
  EXPECT_NE(a->PublicKeyB64(), b->PublicKeyB64());
  EXPECT_EQ(a->PublicKeyB64(), again->PublicKeyB64());
  EXPECT_EQ(a->PublicKeyB64().size(), 44u);
}

TEST(StoredIdentity, IsUsedOnlyForThisServerAndKey) {
  const std::string pub =
      DeviceKey::fromSeed(*DeviceKey::seedOfKeyFile(kSeedHex)).publicKeyBase64();
  auto identityJson = [&](const std::string& id, const std::string& server,
                          const std::string& key) {
    return "{\"DEVICE_ID\": \"" + id + "\", \"server_url\": \"" + server +
           "\", \"enrolled_at\": \"2024-01-02T03:04:05Z\", \"public_key\": \"" + key +
           "\", \"extra\": 1}";
  };
  struct Case {
    const char* name;
    std::string content;
    bool enrolled;
  };
  const Case cases[] = {
      {"matching, keys in any case", identityJson("dev_1", kServer, pub), true},
      {"no device id", identityJson("", kServer, pub), false},
      {"trailing slash", identityJson("dev_1", std::string(kServer) + "/", pub), false},
      {"other key", identityJson("dev_1", kServer, "AAAA" + pub.substr(4)), false},
      {"not JSON", "{\"device_id\": ", false},
      {"wrong kind", "{\"device_id\": 5}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFile(dir.path("device.key"), kSeedHex, 0600));
    ASSERT_TRUE(platform::writeFile(dir.path("device.json"), c.content, 0600));
    base::Result<Client> client = Client::New(kServer, dir.path(), "0.4.5");
    ASSERT_TRUE(client) << client.error().text();
    EXPECT_EQ(client->Enrolled(), c.enrolled);
    if (c.enrolled) {
      EXPECT_EQ(client->identity->DeviceID, "dev_1");
    }
    EXPECT_EQ(*platform::readFile(dir.path("device.json")), c.content);
  }
}

TEST(StoredIdentity, IsIgnoredOnceADamagedKeyWasReplaced) {
  testsupport::TempDir dir;
  const std::string pub =
      DeviceKey::fromSeed(*DeviceKey::seedOfKeyFile(kSeedHex)).publicKeyBase64();
  ASSERT_TRUE(platform::writeFile(dir.path("device.key"), std::string(kSeedHex).substr(2), 0600));
  ASSERT_TRUE(platform::writeFile(dir.path("device.json"),
                                  "{\"device_id\": \"dev_1\", \"server_url\": \"" +
                                      std::string(kServer) + "\", \"public_key\": \"" + pub + "\"}",
                                  0600));
  base::Result<Client> client = Client::New(kServer, dir.path(), "0.4.5");
  ASSERT_TRUE(client);
  EXPECT_FALSE(client->Enrolled());
}

}  // namespace
}  // namespace tarnview::transport
