#include "platform/msxml/ProxyChoice.h"

#include <gmock/gmock.h>

namespace
{
TEST(ProxyChoice, ReadsListsOfServers)
{
    const struct
    {
        const char *servers, *url, *expected;
    } cases[] = {
        {"proxy.example:8080", "http://a.example/x", "http://proxy.example:8080"},
        {"proxy.example", "https://a.example", "http://proxy.example:80"},
        {"http://proxy.example:3128/", "https://a.example", "http://proxy.example:3128"},
        {"http=one:1;https=two:2", "http://a.example/", "http://one:1"},
        {"http=one:1 HTTPS=two:2", "HTTPS://A.Example/", "http://two:2"},
        {"http=one:1", "https://a.example/", "(direct)"},
        {"http=one:1;three:3", "https://a.example/", "http://three:3"},
        {"socks=s:9;http=one:1", "https://a.example/", "socks5h://s:9"},
        {"socks=s", "http://a.example/", "socks5h://s:1080"},
        {"https=[::1]:81", "https://a.example/", "http://[::1]:81"},
        {"https=[::1]", "https://a.example/", "http://[::1]:80"},
        {"=;;http=", "http://a.example/", "(direct)"},
        {"", "http://a.example/", "(direct)"},
        {"proxy:1", "/nonsense", "(direct)"},
        {"proxy:1", "", "(direct)"},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(c.expected, ProxyChoice(c.servers, "").For(c.url).value_or("(direct)"))
            << c.servers << ' ' << c.url;
    }
}

TEST(ProxyChoice, LeavesOutWhatTheBypassListNames)
{
    const struct
    {
        const char *bypass, *url;
        bool isBypassed;
    } cases[] = {
        {"<local>", "http://intranet/", true},
        {"<local>", "http://intranet:8080/x.y", true},
        {"<local>", "http://a.example/", false},
        {"<local>", "http://[::1]/", false},
        {"*.example", "http://a.b.example/", true},
        {"*.EXAMPLE", "http://a.Example/", true},
        {"*.example", "http://example/", false},
        {"a.example", "http://b.a.example/", false},
        {"a.example;b.example", "https://b.example", true},
        {"<local> 10.*", "http://10.1.2.3:99/", true},
        {"10.*", "http://110.1.2.3/", false},
        {"a*b*c", "http://aXXbYYbZc/", true},
        {"a*b*c", "http://aXXbYYbZ/", false},
        {"a.example:8080", "http://a.example:8080/", true},
        {"a.example:8080", "http://a.example/", false},
        {"a.example:443", "https://a.example/", true},
        {"https://a.example", "http://a.example/", false},
        {"https://a.example", "https://a.example/", true},
        {"*", "http://anything/", true},
        {"a.example", "http://user:pass@a.example/", true},
        {"a.example", "http://other/?http://a.example", false},
        {"", "http://a.example/", false},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(!c.isBypassed, ProxyChoice("proxy:1", c.bypass).For(c.url).has_value())
            << c.bypass << ' ' << c.url;
    }
}
} // namespace
