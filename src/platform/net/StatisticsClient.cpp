/*
 * Holds one shared session and posts JSON through Http to log in and to send statistics. The title
 * id must be set before a login, which copies it into its body; the ticket from the login's answer
 * then goes out as a header with each update. Both kinds of answer pass through one function whose
 * empty report means success, and that decides the ok flag given to the caller.
 */
#include "platform/net/StatisticsClient.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/Http.h"
#include "platform/net/ServicePaths.h"
#include "platform/net/ServicesConfig.h"

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxReportLength = 200;
constexpr const char* kTicketHeader = "X-Session-Ticket";

// An empty ticket is what "not logged in" means; there is no separate flag.
struct Session {
    std::string titleId;
    std::string ticket;
    // Grows with every login and reset, so that the answer to an older login cannot set a session.
    int generation = 0;
};

Session& State() {
    static Session session;
    return session;
}

// Outside text kept to one printable line of modest length before it reaches a log.
std::string Printable(std::string_view text) {
    std::string line;
    for (char c : text.substr(0, kMaxReportLength)) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test,
        // turning UTF-8 letters into spaces; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        line.push_back(byte < 0x20 || byte == 0x7f ? ' ' : c);
    }
    return line;
}

// Queues the failure instead of calling back from inside the request. The callback is copied into
// the task because the caller's reference may be gone by the time it runs.
void FailSoon(const StatisticsClient::Done& done, std::string report) {
    MainThreadDispatcher::Instance().Enqueue([done, report = std::move(report)] {
        if (done)
            done(false, report);
    });
}

// The report of a call that did not succeed, in the form "<path>: <why>"; empty when it succeeded.
std::string ErrorReport(std::string_view path, const HttpResponse& response, Json& answer) {
    const std::string where(path);
    if (response.networkError)
        return where + ": " + response.error;
    // The last argument turns parse exceptions off: malformed text gives a discarded value, for
    // which is_object() is false. Parsing comes before the status check because a refusal's body
    // may carry the error text.
    answer = Json::parse(response.body, nullptr, false);
    if (response.code != 200) {
        std::string why = "status " + std::to_string(response.code);
        if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
            why += ": " + Printable(answer["error"].get<std::string>());
        return where + ": " + why;
    }
    if (!answer.is_object())
        return where + ": the answer is not a JSON object";
    return "";
}

HttpRequest Post(const std::string& path, const Json& body) {
    const ServicesConfig& config = ServicesConfig::Current();
    HttpRequest request = config.Get(config.statisticsHost + path);
    request.method = HttpRequest::Method::Post;
    request.body = body.dump();
    return request;
}

// Tested before Post, which would otherwise build an address from the path alone.
bool Configured() {
    const ServicesConfig& config = ServicesConfig::Current();
    return config.enabled && !config.statisticsHost.empty();
}

}  // namespace

void StatisticsClient::SetTitleId(std::string titleId) {
    State().titleId = std::move(titleId);
}

void StatisticsClient::LoginWithDevice(const std::string& deviceId, const std::string& deviceModel,
                                       const std::string& os, bool createAccount, Done done) {
    Session& session = State();
    // Ticket and generation change before any check, so even a login that fails at once ends the
    // old session and outdates the answers still on their way.
    session.ticket.clear();
    const int generation = ++session.generation;
    const std::string path(ServicePaths::kStatisticsLogin);
    if (!Configured())
        return FailSoon(done, path + ": the statistics service is not configured");
    const Json body = {{"titleId", session.titleId},
                       {"deviceId", deviceId},
                       {"deviceModel", deviceModel},
                       {"os", os},
                       {"createAccount", createAccount}};
    Http::Send(Post(path, body), [done, generation, path](const HttpResponse& response) {
        Json answer;
        std::string report = ErrorReport(path, response, answer);
        const auto ticket = answer.is_object() ? answer.find("sessionTicket") : answer.end();
        // An empty report comes first in the test because it proves that the answer is an object;
        // only then is the iterator looked at.
        if (report.empty() &&
            (ticket == answer.end() || !ticket->is_string() || ticket->get_ref<const std::string&>().empty()))
            report = path + ": the answer holds no session ticket";
        Session& now = State();
        // If login A took generation 1 and login B then took 2, A's late answer finds 1 != 2 and
        // leaves the ticket alone, though A's callback still runs.
        if (report.empty() && generation == now.generation)
            now.ticket = ticket->get<std::string>();
        if (done)
            done(report.empty(), report);
    });
}

bool StatisticsClient::IsLoggedIn() {
    return !State().ticket.empty();
}

void StatisticsClient::UpdatePlayerStatistic(const std::string& name, int value, Done done) {
    const std::string path(ServicePaths::kStatisticsUpdate);
    if (!Configured())
        return FailSoon(done, path + ": the statistics service is not configured");
    if (!IsLoggedIn())
        return FailSoon(done, path + ": not logged in");
    // For the name "wins" and the value 3 this gives {"statistics":[{"name":"wins","value":3}]}.
    HttpRequest request = Post(path, {{"statistics", Json::array({{{"name", name}, {"value", value}}})}});
    request.headers.emplace_back(kTicketHeader, State().ticket);
    Http::Send(std::move(request), [done, path](const HttpResponse& response) {
        Json answer;
        const std::string report = ErrorReport(path, response, answer);
        if (done)
            done(report.empty(), report);
    });
}

void StatisticsClient::Reset() {
    Session& session = State();
    session.titleId.clear();
    session.ticket.clear();
    // Raised, not set back to 0: otherwise a login pending from before the reset could share its
    // number with the next one and set its ticket.
    ++session.generation;
}

}  // namespace engine
