// User settings and lookups. Natively only: the settings are the environment's, and the scripts come
// from a server of this program's own.
#include "tests/server/HttpTestServer.h"

#include <windows.h>
#include <winhttp.h>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
using std::u16string;

u16string TakeText(WCHAR *text)
{
    const u16string copy = text ? text : u"(null)";
    GlobalFree(text);
    return copy;
}

class ProxyDiscovery : public testing::Test
{
protected:
    void SetUp() override
    {
        Clear();
        m_session = WinHttpOpen(TEXT("Halvora"), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
        ASSERT_NE(nullptr, m_session);
    }
    void TearDown() override
    {
        Clear();
        EXPECT_TRUE(WinHttpCloseHandle(m_session));
    }

    static void Clear()
    {
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                 "ALL_PROXY", "NO_PROXY", "HALVORA_CONNECT_TO"})
        {
            unsetenv(name);
        }
    }

    static WINHTTP_AUTOPROXY_OPTIONS ByScript(const u16string &address)
    {
        WINHTTP_AUTOPROXY_OPTIONS options{};
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = address.c_str();
        return options;
    }

    static WINHTTP_AUTOPROXY_OPTIONS ByDetection()
    {
        WINHTTP_AUTOPROXY_OPTIONS options{};
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        return options;
    }

    // The proxy list, "direct", or the error's number.
    u16string Find(WINHTTP_AUTOPROXY_OPTIONS options, const WCHAR *url = TEXT("https://a.example/flickr"))
    {
        WINHTTP_PROXY_INFO info{};
        if (!WinHttpGetProxyForUrl(m_session, url, &options, &info))
        {
            EXPECT_EQ(nullptr, info.lpszProxy);
            const std::string number = std::to_string(GetLastError());
            return u16string(number.begin(), number.end());
        }
        EXPECT_EQ(nullptr, info.lpszProxyBypass);
        EXPECT_EQ(DWORD(info.lpszProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY),
                  info.dwAccessType);
        return info.lpszProxy ? TakeText(info.lpszProxy) : u"direct";
    }

    HINTERNET m_session = nullptr;
};

TEST_F(ProxyDiscovery, ReadsTheUsersSettingsFromTheEnvironment)
{
    const struct
    {
        std::vector<std::pair<const char *, const char *>> variables;
        BOOL detects;
        const WCHAR *script, *proxy, *bypass;
    } cases[] = {
        {{{"http_proxy", "http://p.example:8080"}, {"https_proxy", "q.example:81/"}},
         FALSE,
         u"(null)",
         u"http=p.example:8080;https=q.example:81",
         u"(null)"},
        {{{"HTTPS_PROXY", "http://user:pass@q.example"}}, FALSE, u"(null)", u"https=q.example", u"(null)"},
        {{{"https_proxy", "low:1"}, {"HTTPS_PROXY", "high:1"}}, FALSE, u"(null)", u"https=low:1", u"(null)"},
        {{{"all_proxy", "socks5://s.example:1080"}, {"http_proxy", "p:1"}},
         FALSE,
         u"(null)",
         u"http=p:1;socks=s.example:1080",
         u"(null)"},
        {{{"all_proxy", "p:1"}, {"no_proxy", "localhost, .a.example,10.0.0.1"}},
         FALSE,
         u"(null)",
         u"p:1",
         u"localhost;*.localhost;a.example;*.a.example;10.0.0.1"},
        {{{"http_proxy", "pac+http://s.example/p.pac"}, {"https_proxy", "q:1"}},
         FALSE,
         u"http://s.example/p.pac",
         u"https=q:1",
         u"(null)"},
        {{{"https_proxy", "wpad:"}}, TRUE, u"(null)", u"(null)", u"(null)"},
        {{{"https_proxy", "q:1"}, {"no_proxy", "*"}}, FALSE, u"(null)", u"(null)", u"(null)"},
        {{{"no_proxy", "a.example"}}, FALSE, u"(null)", u"(null)", u"(null)"},
    };
    for (const auto &c : cases)
    {
        Clear();
        for (const auto &[name, value] : c.variables)
        {
            setenv(name, value, 1);
        }
        WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
        EXPECT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
        EXPECT_EQ(c.detects, config.fAutoDetect);
        EXPECT_EQ(c.script, TakeText(config.lpszAutoConfigUrl));
        EXPECT_EQ(c.proxy, TakeText(config.lpszProxy));
        EXPECT_EQ(c.bypass, TakeText(config.lpszProxyBypass));
    }
    Clear();
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    EXPECT_FALSE(WinHttpGetIEProxyConfigForCurrentUser(&config));
    EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
    EXPECT_FALSE(WinHttpGetIEProxyConfigForCurrentUser(nullptr));
    EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
}

TEST_F(ProxyDiscovery, RunsScriptsAndTellsWhyTheyCannotBe)
{
    std::string script, head = "HTTP/1.1 200 OK\r\n";
    HttpTestServer server([&](Conversation &conversation) {
        while (conversation.ReadRequest())
        {
            conversation.Write(head + "Content-Length: " + std::to_string(script.size()) + "\r\n\r\n" + script);
        }
    });
    const struct
    {
        const char *script;
        const WCHAR *url, *expected;
    } cases[] = {
        {"function FindProxyForURL(url, host) { return 'PROXY p.example:8080; DIRECT'; }", u"https://a.example/",
         u"p.example:8080"},
        {"function FindProxyForURL(u, h) { return 'PROXY a:1; PROXY b:2'; }", u"http://a.example/", u"a:1;b:2"},
        {"function FindProxyForURL(u, h) { return h == 'a.example' ? 'DIRECT' : 'PROXY b:2'; }",
         u"http://a.example/", u"direct"},
        {"function FindProxyForURL(u, h) { return h == 'a.example' ? 'DIRECT' : 'PROXY b:2'; }",
         u"http://b.example/", u"b:2"},
        {"function FindProxyForURL(u, h) { return 'SOCKS s.example:1080'; }", u"http://a.example/",
         u"socks=s.example:1080"},
        {"function FindProxyForURL(u, h) { return null; }", u"http://a.example/", u"direct"},
        {"function FindProxyForURL(u, h) { return noSuchThing; }", u"http://a.example/", u"12166"},
        {"function FindProxyForURL(u, h) {", u"http://a.example/", u"12166"},
        {"<html>Not found</html>", u"http://a.example/", u"12166"},
        {"", u"http://a.example/", u"12166"},
        {"function FindProxyForURL(u, h) { for (;;); }", u"ftp://a.example/", u"12006"},
    };
    const std::string port = std::to_string(server.Port());
    const u16string address = u"http://127.0.0.1:" + u16string(port.begin(), port.end()) + u"/proxy.pac";
    for (const auto &c : cases)
    {
        script = c.script;
        EXPECT_EQ(c.expected, Find(ByScript(address), c.url)) << c.script;
    }
    head = "HTTP/1.1 404 Not Found\r\n";
    EXPECT_EQ(u"12167", Find(ByScript(address)));
    head = "HTTP/1.1 401 Who\r\nWWW-Authenticate: Basic realm=\"x\"\r\n";
    EXPECT_EQ(u"12015", Find(ByScript(address)));
    EXPECT_EQ(u"12167", Find(ByScript(u"http://127.0.0.1:1/proxy.pac")));
    EXPECT_EQ(u"12006", Find(ByScript(u"file:///etc/passwd")));
}

TEST_F(ProxyDiscovery, EndsAScriptThatDoesNot)
{
    HttpTestServer server([](Conversation &conversation) {
        conversation.ReadRequest();
        conversation.WriteReply(200, "OK", "function FindProxyForURL(u, h) { for (;;); }");
    });
    const std::string port = std::to_string(server.Port());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(u"12166", Find(ByScript(u"http://127.0.0.1:" + u16string(port.begin(), port.end()) + u"/")));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
}

TEST_F(ProxyDiscovery, DetectsTheNetworksScriptOrNothing)
{
    HttpTestServer server([](Conversation &conversation) {
        conversation.ReadRequest();
        conversation.WriteReply(200, "OK",
                                "function FindProxyForURL(u, h) { return 'PROXY found.example:3128'; }");
    });
    setenv("HALVORA_CONNECT_TO", ("wpad:80:127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
    EXPECT_EQ(u"found.example:3128", Find(ByDetection()));
    EXPECT_EQ("GET /wpad.dat HTTP/1.1", server.Requests().at(0).line);
    EXPECT_EQ("wpad", server.Requests().at(0).Header("host"));

    setenv("HALVORA_CONNECT_TO", "wpad:80:127.0.0.1:1", 1);
    EXPECT_EQ(u"12180", Find(ByDetection()));
    WINHTTP_AUTOPROXY_OPTIONS both = ByDetection();
    both.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    both.lpszAutoConfigUrl = TEXT("http://127.0.0.1:1/p.pac");
    EXPECT_EQ(u"12167", Find(both));
}

TEST_F(ProxyDiscovery, DetectionGoesByTheSettingsThatTheDesktopKnows)
{
    setenv("https_proxy", "http://user:pass@p.example:8080", 1); // as libproxy knows it too
    EXPECT_EQ(u"p.example:8080", Find(ByDetection()));
}
} // namespace
