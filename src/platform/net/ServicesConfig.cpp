/*
 * Reads the addresses and identifiers of the game's services from a JSON object and keeps the
 * process-wide current set. Parse looks up every entry in the kKeys table, applies that row's
 * check and stores the text through its member pointer; Load feeds it from a file. Empty addresses
 * can then be filled from one base address. SetCurrent and CurrentCopy share a mutex, while
 * Current hands out a plain reference.
 */
#include "platform/net/ServicesConfig.h"

#include <array>
#include <mutex>
#include <utility>

#include "platform/core/JsonValue.h"
#include "platform/net/ServicePaths.h"
#include "platform/net/TextChecks.h"

namespace engine {
namespace {

constexpr std::size_t kMaxIdLength = 128;

// The paths in ServicePaths begin with '/', so a host ending in one would give a double slash when
// joined.
bool IsHost(std::string_view text) {
    return ServicesConfig::IsWebAddress(text) && !text.ends_with('/');
}

bool IsId(std::string_view text) {
    return IsWordText(text, kMaxIdLength, "-.");
}

// A light check of form: "a@b" passes, "@b" and "a@" do not. The refused punctuation could begin a
// second address in a list or extra fields in a mailto link.
bool IsEmailAddress(std::string_view text) {
    const auto at = text.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < text.size() && !HasControlOrSpace(text) &&
           text.find_first_of("?&,;<>\"") == std::string_view::npos;
}

// One accepted setting: its JSON name, the member it fills, its check, and the words that complete
// the error "must be empty or ...". A new setting needs a row in kKeys and a larger array size.
struct Key {
    std::string_view name;
    std::string ServicesConfig::*field;
    bool (*valid)(std::string_view);
    std::string_view form;
};

// Empty is allowed for every key: the address or link is then not configured.
const std::array<Key, 9> kKeys{{
    {"settingsHost", &ServicesConfig::settingsHost, IsHost, "an http(s) address without a trailing '/'"},
    {"statisticsHost", &ServicesConfig::statisticsHost, IsHost, "an http(s) address without a trailing '/'"},
    {"adServerHost", &ServicesConfig::adServerHost, IsHost, "an http(s) address without a trailing '/'"},
    {"internetCheckAddress", &ServicesConfig::internetCheckAddress, ServicesConfig::IsWebAddress,
     "an http(s) address"},
    {"statisticsTitleId", &ServicesConfig::statisticsTitleId, IsId, "letters, digits, '_', '-' or '.'"},
    {"applicationId", &ServicesConfig::applicationId, IsId, "letters, digits, '_', '-' or '.'"},
    {"contactAddress", &ServicesConfig::contactAddress, IsEmailAddress, "one e-mail address"},
    {"privacyUrl", &ServicesConfig::privacyUrl, ServicesConfig::IsWebAddress, "an http(s) address"},
    {"networkBSdkKey", &ServicesConfig::networkBSdkKey, IsSdkKey, "86 letters, digits or underscores"},
}};

// Takes no lock itself; SetCurrent and CurrentCopy hold CurrentMutex around their use of it.
ServicesConfig& CurrentConfig() {
    static ServicesConfig config;
    return config;
}

// Guards writes of the current configuration and reads from other threads.
std::mutex& CurrentMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool ServicesConfig::IsWebAddress(std::string_view text) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (text.starts_with(scheme))
            return text.size() > scheme.size() && text[scheme.size()] != '/' && !HasControlOrSpace(text);
    }
    return false;
}

bool ServicesConfig::Parse(std::string_view text, ServicesConfig& config, std::string& error) {
    JsonValue root;
    std::string reason;
    if (!JsonValue::Parse(text, root, reason)) {
        error = "not JSON (" + reason + ")";
        return false;
    }
    if (!root.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    // Works on a copy, so an error in any entry leaves the caller's config untouched. Keys absent
    // from the text keep the values they had.
    ServicesConfig parsed = config;
    for (std::size_t i = 0; i < root.items().size(); ++i) {
        const std::string& name = root.keys()[i];
        const JsonValue& value = root.items()[i];
        const Key* key = nullptr;
        for (const Key& k : kKeys) {
            if (k.name == name)
                key = &k;
        }
        // Refusing the whole text makes a misspelt name show up instead of leaving its setting
        // silently unchanged.
        if (!key) {
            error = "unknown key '" + name + "'";
            return false;
        }
        // The value is never quoted back: one of these is a secret.
        if (!value.IsString()) {
            error = name + " must be a text";
            return false;
        }
        const std::string& s = value.text();
        // Empty text skips the check and is stored, which clears an earlier value.
        if (!s.empty() && !key->valid(s)) {
            error = name + " must be empty or " + std::string(key->form);
            return false;
        }
        parsed.*(key->field) = s;
    }
    config = std::move(parsed);
    return true;
}

bool ServicesConfig::Load(const std::string& path, ServicesConfig& config, std::string& error) {
    return LoadSettingsFile(
        path, [&config](std::string_view text, std::string& why) { return Parse(text, config, why); }, error);
}

// Addresses already set are kept. The base must have no trailing '/', and unlike the hosts the
// internet check gets a full address, ending in "/generate_204".
void ServicesConfig::FillEmptyAddresses(const std::string& base) {
    if (settingsHost.empty())
        settingsHost = base;
    if (statisticsHost.empty())
        statisticsHost = base;
    if (adServerHost.empty())
        adServerHost = base;
    if (internetCheckAddress.empty())
        internetCheckAddress = base + std::string(ServicePaths::kInternetCheck);
}

// Clearing first makes the fill replace all four addresses; identifiers, contact and privacy link
// stay as they are.
void ServicesConfig::UseServicesAt(const std::string& base) {
    settingsHost.clear();
    statisticsHost.clear();
    adServerHost.clear();
    internetCheckAddress.clear();
    FillEmptyAddresses(base);
}

// Replaces the request's default time-outs with this configuration's; the method and the body cap
// keep their defaults.
HttpRequest ServicesConfig::Get(std::string url) const {
    HttpRequest request;
    request.url = std::move(url);
    request.connectTimeoutSeconds = connectTimeoutSeconds;
    request.totalTimeoutSeconds = totalTimeoutSeconds;
    return request;
}

// Refers to the live object without locking, so a later SetCurrent changes what the caller sees.
// Threads that may run alongside SetCurrent need CurrentCopy.
const ServicesConfig& ServicesConfig::Current() {
    return CurrentConfig();
}

void ServicesConfig::SetCurrent(ServicesConfig config) {
    std::lock_guard lock(CurrentMutex());
    CurrentConfig() = std::move(config);
}

// The copy is made before the lock is released, so no later SetCurrent can alter it.
ServicesConfig ServicesConfig::CurrentCopy() {
    std::lock_guard lock(CurrentMutex());
    return CurrentConfig();
}

}  // namespace engine
