// Requests against a server of this program's own. Natively only: on Windows they are the system's.
#include "platform/msxml/HttpGet.h"
#include "com/Hresult.h"
#include "tests/platform/msxml/DocumentUse.h"
#include "tests/server/HttpTestServer.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace
{
using namespace std::chrono_literals;

const char *const Document = "<answer><word>forty two</word></answer>";
const char *const TrustFile = "msxml-test-ca.pem";

std::string UrlOf(const HttpTestServer &server)
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/a?b=c";
}

HttpTestServer::Script Saying(const std::string &answer)
{
    return [answer](Conversation &conversation) {
        while (conversation.ReadRequest())
        {
            conversation.Write(answer);
            if (answer.find("Content-Length") == answer.npos)
            {
                return;
            }
        }
    };
}

std::string Reply(const std::string &body, const std::string &status = "200 OK", const std::string &headers = "")
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string Redirection(const std::string &to)
{
    return Reply("", "302 Found", "Location: " + to + "\r\n");
}

class Request : public testing::Test
{
protected:
    void TearDown() override
    {
        unsetenv("HALVORA_CONNECT_TO");
        unsetenv("HALVORA_CA_FILE");
    }

    // The body, or the failure.
    static std::string Get(const std::string &url, const ProxyChoice &proxy = {}, const HttpGetLimits &limits = {})
    {
        try
        {
            return HttpGet(url, proxy, limits);
        }
        catch (const HresultError &error)
        {
            return "failure " + std::to_string(static_cast<unsigned>(error.Code()) & 0xFFFF);
        }
    }
};

TEST_F(Request, FailsByThePlatformsCodes)
{
    HttpTestServer partial(Saying("HTTP/1.1 200 OK\r\ncontent-length: 100\r\n\r\n<answer>"));
    HttpTestServer large(Saying(Reply(std::string(256 * 1024 + 1, 'x'))));
    HttpTestServer round([](Conversation &conversation) {
        while (conversation.ReadRequest())
        {
            conversation.Write(Redirection("/again"));
        }
    });
    HttpTestServer astray(Saying(Redirection("file:///etc/passwd")));
    HttpTestServer silent([](Conversation &conversation) {
        conversation.ReadRequest();
        conversation.WaitForEnd();
    });
    HttpTestServer slow([](Conversation &conversation) {
        conversation.ReadRequest();
        conversation.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
        for (int i = 0; i < 40; ++i)
        {
            conversation.Write("x");
            std::this_thread::sleep_for(100ms);
        }
    });
    const std::pair<std::string, const char *> cases[] = {
        {"http://no-such-host.invalid/", "failure 12007"},
        {"http://127.0.0.1:1/", "failure 12029"},
        {UrlOf(partial), "failure 12030"},
        {UrlOf(large), "failure 12152"},
        {UrlOf(round), "failure 12156"},
        {UrlOf(astray), "failure 12156"},
        {UrlOf(silent), "failure 12002"},
        {UrlOf(slow), "failure 12002"},
        {"file:///etc/passwd", "failure 12006"},
        {"http://a b/", "failure 12005"},
    };
    HttpGetLimits limits;
    limits.stall = 1s;
    limits.whole = 3s;
    for (const auto &[url, failure] : cases)
    {
        EXPECT_EQ(failure, Get(url, {}, limits)) << url;
    }
    EXPECT_EQ(11u, round.Requests().size());
}

TEST_F(Request, IsAPlainGetWhoseRedirectionsAreFollowed)
{
    HttpTestServer server(Saying(Reply(Document, "404 Not Found")));
    HttpTestServer first(Saying(Redirection(UrlOf(server))));
    EXPECT_EQ(Document, Get(UrlOf(first)));
    ASSERT_EQ(1u, server.Requests().size());
    const SeenRequest request = server.Requests()[0];
    EXPECT_EQ("GET /a?b=c HTTP/1.1", request.line);
    EXPECT_NE("(none)", request.Header("user-agent"));
    EXPECT_EQ("(none)", request.Header("content-length"));
}

TEST_F(Request, ChecksCertificatesAndStaysSecure)
{
    const TestAuthority authority, stranger("Stranger");
    authority.Save(TrustFile);
    HttpTestServer plain(Saying(Reply(Document)));
    const struct
    {
        IssuedCertificate certificate;
        std::string reply, outcome;
    } cases[] = {
        {authority.Issue("DNS:endpoint.example"), Reply(Document), Document},
        {authority.Issue("DNS:endpoint.example"), Redirection(UrlOf(plain)), "failure 12156"},
        {stranger.Issue("DNS:endpoint.example"), Reply(Document), "failure 12045"},
        {authority.Issue("DNS:other.example"), Reply(Document), "failure 12038"},
        {authority.Issue("DNS:endpoint.example", -20, -10), Reply(Document), "failure 12037"},
        {authority.Issue("DNS:endpoint.example", 10, 20), Reply(Document), "failure 12037"},
    };
    for (const auto &c : cases)
    {
        HttpTestServer server(c.certificate, Saying(c.reply));
        const std::string there = ":127.0.0.1:" + std::to_string(server.Port());
        setenv("HALVORA_CONNECT_TO", (";a.example:1:b.example:2;endpoint.example:443" + there).c_str(), 1);
        setenv("HALVORA_CA_FILE", TrustFile, 1);
        EXPECT_EQ(c.outcome, Get("https://endpoint.example/"));
        unsetenv("HALVORA_CA_FILE"); // then nobody is trusted
        EXPECT_EQ("failure 12045", Get("https://endpoint.example/"));
        setenv("HALVORA_CA_FILE", "there-is-no-such-file.pem", 1);
        EXPECT_EQ("failure 12157", Get("https://endpoint.example/"));
    }
    EXPECT_EQ(0u, plain.Requests().size());
}

BstrOwner Bstr(const std::string &ascii)
{
    return BstrOwner(WideText(ascii.begin(), ascii.end()));
}

class ServerRequest
{
public:
    ServerRequest()
    {
        const CLSID server = {0x88d96a0b, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
        EXPECT_EQ(S_OK, CoCreateInstance(server, nullptr, 23, __uuidof(IXMLHTTPRequest), object.PutVoid()));
    }

    HRESULT Open(const std::string &url)
    {
        VARIANT async{};
        V_VT(&async) = VT_BOOL;
        return object->open(Bstr("GET").Get(), Bstr(url).Get(), async, VARIANT{}, VARIANT{});
    }

    HRESULT SetProxy(SXH_PROXY_SETTING setting, const std::string &servers, const std::string &bypass)
    {
        const BstrOwner list = Bstr(servers), exceptions = Bstr(bypass);
        VARIANT first{}, second{};
        V_VT(&first) = V_VT(&second) = VT_BSTR;
        V_BSTR(&first) = list.Get();
        V_BSTR(&second) = exceptions.Get();
        return object.As<IServerXMLHTTPRequest2>()->setProxy(setting, first, second);
    }

    std::u16string Word()
    {
        ComPtr<IDispatch> reply;
        const HRESULT result = object->get_responseXML(reply.Put());
        const auto document = QueryFor<IXMLDOMDocument2>(reply.Get());
        return document ? ReadText(*document.Get(), TEXT("//word")) : result == E_FAIL ? u"(no reply)" : u"(?)";
    }

    ComPtr<IXMLHTTPRequest> object;
};

TEST_F(Request, ObjectsHaveAReplyOnceItIsThere)
{
    HttpTestServer server(Saying(Reply(Document)));
    ServerRequest request;
    ASSERT_EQ(S_OK, request.Open(UrlOf(server)));
    EXPECT_EQ(u"(no reply)", request.Word());
    EXPECT_EQ(S_OK, request.object->send(VARIANT{}));
    EXPECT_EQ(u"forty two", request.Word());
    ASSERT_EQ(S_OK, request.Open("http://127.0.0.1:1/"));
    EXPECT_EQ(HRESULT_FROM_WIN32(12029), request.object->send(VARIANT{}));
    EXPECT_EQ(u"(no reply)", request.Word());
}

TEST_F(Request, ObjectsGoThroughTheProxyThatTheyAreTold)
{
    HttpTestServer server(Saying(Reply("<word>itself</word>")));
    HttpTestServer proxy([](Conversation &conversation) {
        while (const auto request = conversation.ReadRequest())
        {
            const bool isKnown = request->Header("proxy-authorization") == "Basic bWU6c2VzYW1l";
            conversation.WriteReply(isKnown ? 200 : 407, "Yes?", isKnown ? "<word>proxy</word>" : "",
                                    "Proxy-Authenticate: Basic realm=\"here\"\r\n");
        }
    });
    const std::string address = "http://me:sesame@127.0.0.1:" + std::to_string(proxy.Port());
    const struct
    {
        SXH_PROXY_SETTING setting;
        std::string servers, bypass;
        const WCHAR *expected;
    } cases[] = {
        {SXH_PROXY_SET_PROXY, address, "", u"proxy"},
        {SXH_PROXY_SET_PROXY, address, ".example,127.0.0.1", u"itself"},
        {SXH_PROXY_SET_DIRECT, "", "a.example", u"itself"},
    };
    setenv("http_proxy", address.c_str(), 1); // what the object isn't told has no say
    ServerRequest untold;
    ASSERT_EQ(S_OK, untold.Open(UrlOf(server)));
    EXPECT_EQ(S_OK, untold.object->send(VARIANT{}));
    EXPECT_EQ(u"itself", untold.Word());
    for (const auto &c : cases)
    {
        ServerRequest request;
        ASSERT_EQ(S_OK, request.Open(UrlOf(server)));
        ASSERT_EQ(S_OK, request.SetProxy(c.setting, c.servers, c.bypass));
        EXPECT_EQ(S_OK, request.object->send(VARIANT{}));
        EXPECT_EQ(c.expected, request.Word()) << c.servers << ' ' << c.bypass;
    }
    unsetenv("http_proxy");
    EXPECT_EQ("GET " + UrlOf(server) + " HTTP/1.1", proxy.Requests().at(0).line);
}
} // namespace
