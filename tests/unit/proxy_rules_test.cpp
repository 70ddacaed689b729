#include "common/proxy_rules.h"

#include <gtest/gtest.h>

namespace merovix {
namespace {

using enum ProxyRoute;

const std::string kUrl = "https://download.merovix.example:8443/files/Merovix_Update_.exe";

struct Case {
  const char* list;
  const char* bypass;
  ProxyRoute route;
  const char* proxy;  // ProxyUrl of the server, or the entry logged
};

// One row per way a Windows proxy setting is written, and the proxy an HTTPS
// transfer of kUrl takes from it.
const Case kCases[] = {
    {"", "", Direct, ""},
    {"proxy.praxis.local:3128", "", Proxy, "http://proxy.praxis.local:3128"},
    {"proxy.praxis.local", "", Proxy, "http://proxy.praxis.local:80"},
    {"http://proxy:8080", "", Proxy, "http://proxy:8080"},
    {"https://proxy:8080/", "", Proxy, "http://proxy:8080"},
    {"http=web:80;https=secure:8443", "", Proxy, "http://secure:8443"},
    {"HTTPS=secure:1 all:2", "", Proxy, "http://secure:1"},
    {"all:2;https=secure:1", "", Proxy, "http://secure:1"},
    {"http=web:80", "", Direct, ""},
    {"socks=s:1080", "", Direct, ""},
    {"10.0.0.1:3128", "", Proxy, "http://10.0.0.1:3128"},
    {"[fd00::1]:3128", "", Proxy, "http://[fd00::1]:3128"},
    // Bypass entries against download.merovix.example:8443.
    {"proxy:3128", "*.merovix.example", Bypassed, "proxy:3128"},
    {"proxy:3128", "intranet;DOWNLOAD.Merovix.Example", Bypassed, "proxy:3128"},
    {"proxy:3128", "download*", Bypassed, "proxy:3128"},
    {"proxy:3128", "*.merovix.example:8443", Bypassed, "proxy:3128"},
    {"proxy:3128", "https://*.example", Bypassed, "proxy:3128"},
    {"proxy:3128", "*.merovix.example:443", Proxy, "http://proxy:3128"},
    {"proxy:3128", "http://*.example", Proxy, "http://proxy:3128"},
    {"proxy:3128", "<local>, merovix.example", Proxy, "http://proxy:3128"},
    {"proxy:3128", "*.merovix.examplex", Proxy, "http://proxy:3128"},
    // Refused: nothing of it may reach a command line, and the log shows no password.
    {"user:geheim@proxy:3128", "", Refused, "proxy:3128"},
    {"http://user:geheim@proxy:3128", "", Refused, "http://proxy:3128"},
    {"proxy:0", "", Refused, "proxy:0"},
    {"proxy:65536", "", Refused, "proxy:65536"},
    {"proxy:", "", Refused, "proxy:"},
    {"proxy:31x8", "", Refused, "proxy:31x8"},
    {"\"proxy\":3128", "", Refused, "\"proxy\":3128"},
    {"pro&xy:3128", "", Refused, "pro&xy:3128"},
    {"-proxy:3128", "", Refused, "-proxy:3128"},
    {"socks://proxy:1080", "", Refused, "socks://proxy:1080"},
    {"[fd00::1;x]:1", "", Refused, "[fd00::1"},
};

TEST(ProxyRules, EachWayOfWritingASettingGivesTheProxyForHttps) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.bypass);
    const ProxyDecision decision = DecideProxy({"WinHTTP", c.list, c.bypass}, kUrl);
    EXPECT_EQ(decision.route, c.route);
    if (c.route == Proxy) {
      ASSERT_TRUE(decision.server);
      EXPECT_EQ(ProxyUrl(*decision.server), c.proxy);
    } else {
      EXPECT_FALSE(decision.server);
      EXPECT_EQ(decision.entry, c.proxy);
    }
    EXPECT_EQ(decision.source, c.route == Direct ? "" : "WinHTTP");
  }
}

TEST(ProxyRules, LocalMeansNamesWithoutADot) {
  EXPECT_TRUE(IsBypassed("<local>", "localhost", 443));
  EXPECT_TRUE(IsBypassed("<local>", "Praxisserver", 443));
  EXPECT_FALSE(IsBypassed("<local>", "127.0.0.1", 443));
  EXPECT_FALSE(IsBypassed("<local>", "[::1]", 443));
  EXPECT_FALSE(IsBypassed("", "localhost", 443));
}

TEST(ProxyRules, TheUrlsHostIsFoundBehindUserAndBeforePortAndPath) {
  EXPECT_EQ(AuthorityOf("https://a:b@Host.Example:99/x@y").host, "host.example");
  EXPECT_EQ(AuthorityOf("https://a:b@Host.Example:99/x@y").port, 99);
  EXPECT_EQ(AuthorityOf("https://[::1]/x").host, "[::1]");
  EXPECT_EQ(AuthorityOf("https://h?q=1").port, 443);
}

TEST(ProxyRules, CredentialsInUrlsAreRemovedFromText) {
  EXPECT_EQ(WithoutCredentials("curl: (7) Failed https://diagnose:Geheim@host/a and ftp://u@h:1/b"),
            "curl: (7) Failed https://host/a and ftp://h:1/b");
  EXPECT_EQ(WithoutCredentials("http://host/a@b"), "http://host/a@b");
  EXPECT_EQ(WithoutCredentials("no url here"), "no url here");
}

}  // namespace
}  // namespace merovix
