/*
 * Translates between the game's JSON requests and StatisticsDatabase. Login hands out a session
 * ticket, which the game must send back in a header with each update. Both handlers check the
 * whole request before they touch the database, answer malformed input with 400, and pass the
 * database's own status and error text on when it refuses. The endpoint keeps no state between
 * requests beyond its reference to the database, which does its own locking.
 */
#include "app/server/StatisticsEndpoint.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/net/ServicePaths.h"
#include "platform/net/TextChecks.h"

namespace app {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxIdLength = 128;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxStatisticsPerUpdate = 25;

// Lengths are in bytes, not characters. Control bytes and DEL are refused, while bytes from 0x80
// up pass, so UTF-8 text is accepted.
bool IsPrintable(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative and wrongly
        // count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool IsName(std::string_view text) {
    return engine::IsWordText(text, kMaxNameLength);
}

void Reply(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& error) {
    Reply(response, status, {{"error", error}});
}

std::optional<Json> ParseObject(const std::string& body) {
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value
    // instead of throwing.
    Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// A member that is missing, not a string, empty, too long or holding control bytes gives nullopt
// in each case, so the caller can't tell these apart.
std::optional<std::string> Text(const Json& object, const char* name, std::size_t maxLength) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    const std::string& text = found->get_ref<const std::string&>();
    if (!IsPrintable(text, maxLength))
        return std::nullopt;
    return text;
}

// The parser stores non-negative integers as unsigned and negative ones as signed, hence the two
// branches. 2147483647 and -2147483648 pass, 2147483648 is refused, and so is 1.0, because it is a
// floating-point value.
std::optional<int> Int32(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= INT_MAX ? std::optional<int>(value.get<int>()) : std::nullopt;
    if (value.is_number_integer() && value.get<std::int64_t>() >= INT_MIN &&
        value.get<std::int64_t>() <= INT_MAX)
        return value.get<int>();
    return std::nullopt;
}

// On false the output may already hold the entries before the bad one, so the caller must drop it.
bool ReadStatistics(const std::string& text, std::vector<std::pair<std::string, int>>& statistics) {
    const std::optional<Json> body = ParseObject(text);
    if (!body)
        return false;
    const auto list = body->find("statistics");
    if (list == body->end() || !list->is_array() || list->empty() || list->size() > kMaxStatisticsPerUpdate)
        return false;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            return false;
        // Both members are looked up before use; the name's type is tested before get_ref, which
        // would throw on anything but a string.
        const auto name = entry.find("name");
        const auto value = entry.find("value");
        if (name == entry.end() || value == entry.end() || !name->is_string() ||
            !IsName(name->get_ref<const std::string&>()))
            return false;
        const std::optional<int> number = Int32(*value);
        if (!number)
            return false;
        statistics.emplace_back(name->get<std::string>(), *number);
    }
    return true;
}

}  // namespace

void StatisticsEndpoint::Register(httplib::Server& server) {
    namespace paths = engine::ServicePaths;
    server.Post(std::string(paths::kStatisticsLogin), [this](const httplib::Request& request,
                                                             httplib::Response& response) {
        const std::optional<Json> body = ParseObject(request.body);
        if (!body)
            return Refuse(response, 400, "the body must be a JSON object");
        StatisticsDatabase::Login login;
        const auto title = Text(*body, "titleId", kMaxIdLength);
        const auto device = Text(*body, "deviceId", kMaxIdLength);
        const auto model = Text(*body, "deviceModel", kMaxIdLength);
        const auto os = Text(*body, "os", kMaxIdLength);
        // Must be present as true or false; 0, 1 or "true" are refused rather than converted.
        const auto create = body->find("createAccount");
        if (!title || !device || !model || !os || create == body->end() || !create->is_boolean())
            return Refuse(response, 400, "titleId, deviceId, deviceModel, os and createAccount are required");
        // The values fill Login by position, so this order must follow the order of its fields.
        login = {*title, *device, *model, *os, create->get<bool>()};
        const StatisticsDatabase::Answer answer = database_.LogIn(login);
        // This is where 404 for an unknown device without createAccount, or 500 for a database
        // failure, reaches the client.
        if (answer.status != 200)
            return Refuse(response, answer.status, answer.error);
        Reply(response, 200,
              {{"playerId", answer.playerId},
               {"sessionTicket", answer.sessionTicket},
               {"newlyCreated", answer.newlyCreated}});
    });
    server.Post(std::string(paths::kStatisticsUpdate), [this](const httplib::Request& request,
                                                              httplib::Response& response) {
        // A missing header reads as empty text. That case is answered here, while a ticket that is
        // present but unknown gets its 401 from the database.
        const std::string ticket = request.get_header_value(kTicketHeader);
        if (ticket.empty())
            return Refuse(response, 401, "log in first: the X-Session-Ticket header is missing");
        std::vector<std::pair<std::string, int>> statistics;
        // One bad entry refuses the whole request, so nothing of it is stored.
        if (!ReadStatistics(request.body, statistics)) {
            return Refuse(response, 400,
                          "the body must hold \"statistics\": 1 to 25 of {\"name\": letters, digits and '_', "
                          "\"value\": a 32-bit integer}");
        }
        const StatisticsDatabase::Answer answer = database_.Update(ticket, statistics);
        if (answer.status != 200)
            return Refuse(response, answer.status, answer.error);
        Reply(response, 200, {{"updated", answer.updated}});
    });
}

}  // namespace app
