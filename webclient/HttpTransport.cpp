#include "webclient/HttpTransport.h"

#include "webclient/ShownText.h"

#include <algorithm>

namespace
{
// Codes of WinINet and WinHTTP, which number their errors alike.
constexpr HRESULT InternetError(unsigned number)
{
    return static_cast<HRESULT>(0x80070000u | number);
}

struct Row
{
    TransportProblem problem;
    HRESULT code; // 0: the error's own
    const char *status;
    const char *description; // {host}, {what}, {proxy} and {status} are put in
};

// Every outcome that is unknown says "may or may not have arrived", and no other does: callers tell it by that.
constexpr Row Rows[] = {
    {TransportProblem::NameNotFound, InternetError(12007), "No connection",
     "The host name {host} was not found. Is this computer connected to the Internet?"},
    {TransportProblem::ProxyNotFound, InternetError(12007), "No connection",
     "The name of the proxy on the way to {host} was not found."},
    {TransportProblem::ProxyNeedsLogin, InternetError(12015), "No connection",
     "The proxy on the way to {host} asks for a name and password, or does not accept those that it was given. "
     "They can stand in the proxy's address: http://NAME:PASSWORD@PROXY:PORT"},
    {TransportProblem::ProxyRefused, InternetError(12029), "No connection",
     "The proxy {proxy} does not lead to {host}: it answered {status}."},
    {TransportProblem::CannotConnect, InternetError(12029), "No connection",
     "The connection to {host} was refused, or there is no route to it."},
    {TransportProblem::ConnectTimedOut, InternetError(12002), "No connection",
     "The connection to {host} timed out."},
    {TransportProblem::SendStalled, InternetError(12002), "Transfer stalled",
     "The transfer to {host} was given up because no byte moved any more."},
    {TransportProblem::AnswerMissing, InternetError(12002), "Sent but not answered",
     "{host} took everything but did not answer in time: the {what} may or may not have arrived. It is not "
     "sent again."},
    {TransportProblem::LostWhileSending, InternetError(12030), "Connection lost",
     "The connection to {host} was closed before everything was sent: the {what} did not arrive."},
    {TransportProblem::KeptConnectionLost, InternetError(12030), "Connection lost",
     "The connection to {host} was closed before everything was sent: the {what} did not arrive."},
    {TransportProblem::LostBeforeAnswer, InternetError(12030), "Sent but not answered",
     "The connection to {host} was closed after everything was sent and before the answer was complete: the "
     "{what} may or may not have arrived. It is not sent again."},
    {TransportProblem::CertificateExpired, InternetError(12037), "Connection not secure",
     "The certificate of {host} has expired. Nothing was sent. Is the clock of this computer right?"},
    {TransportProblem::CertificateNotYetValid, InternetError(12037), "Connection not secure",
     "The certificate of {host} is not valid yet. Nothing was sent. Is the clock of this computer right?"},
    {TransportProblem::CertificateForOtherHost, InternetError(12038), "Connection not secure",
     "The certificate that was shown belongs to another host than {host}. Nothing was sent."},
    {TransportProblem::CertificateUntrusted, InternetError(12045), "Connection not secure",
     "The certificate of {host} comes from an unknown authority. Nothing was sent."},
    {TransportProblem::TlsFailed, InternetError(12175), "Connection not secure",
     "No secure connection could be agreed on with {host}. Nothing was sent."},
    {TransportProblem::TrustFileUnreadable, InternetError(12175), "Connection not secure",
     "The file of trusted certificates can't be read. Nothing was sent."},
    {TransportProblem::AnswerGarbled, InternetError(12152), "Answer not understood",
     "{host} answered with something that is no proper HTTP reply: the {what} may or may not have arrived. It is "
     "not sent again."},
    {TransportProblem::AnswerTooLong, InternetError(12152), "Answer not understood",
     "{host} answered with more than 256 KB, which is no answer of the service: the {what} may or may not have "
     "arrived. It is not sent again."},
    {TransportProblem::BodyUnreadable, 0, "Not sent",
     "The {what} could not be read to its end while it was being sent: it did not arrive."},
    {TransportProblem::EndedByCaller, 0, "Ended", "The transfer to {host} was ended on request."},
    {TransportProblem::EndedBeforeAnswer, 0, "Sent but not answered",
     "The transfer to {host} was ended on request after everything was sent: the {what} may or may not have "
     "arrived. It is not sent again."},
    {TransportProblem::Other, 0, "Transfer failed", "The transfer to {host} failed."},
};

std::string Fill(std::string text, std::string_view mark, std::string_view value)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    {
        text.replace(at, mark.size(), value);
    }
    return text;
}

// "403 Forbidden"
std::string ShownStatus(int status)
{
    const std::string_view words = StandardStatusWords(status);
    return std::to_string(status) + (words.empty() ? "" : " ") + std::string(words);
}
} // namespace

TransportWords WordsFor(const TransportError &error, std::string_view host, std::string_view what)
{
    const Row &row = *std::ranges::find(Rows, error.problem, &Row::problem); // each has one
    const HRESULT own = FAILED(error.code) ? error.code : E_FAIL;
    std::string description = Fill(Fill(row.description, "{host}", host), "{what}", what);
    description = Fill(Fill(description, "{proxy}", error.proxy), "{status}", ShownStatus(error.proxyStatus));
    return {row.code != 0 ? row.code : own, row.status, description};
}

std::optional<TransportProblem> PassedLimit(const ExchangeTimes &times, bool isSmall, bool isAnswering,
                                            const TransportLimits &limits)
{
    const auto now = ExchangeTimes::Clock::now();
    const auto answerLimit = isSmall && !isAnswering ? limits.smallAnswer : limits.answer;
    const bool isUnanswered = times.allSent && now - *times.allSent > answerLimit;
    const bool isStill = (!times.allSent || isAnswering) && now - times.lastMove > limits.stall;
    if (!isUnanswered && !isStill && !(isSmall && now - times.start > limits.smallWhole))
    {
        return std::nullopt;
    }
    return times.allSent ? TransportProblem::AnswerMissing : TransportProblem::SendStalled;
}
