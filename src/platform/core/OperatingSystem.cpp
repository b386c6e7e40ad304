/*
 * Answers questions about the device and the application, and sends links out. All mutable state
 * sits in one static object behind State(). The device id is looked for in memory, then in the
 * file in the data directory, and is otherwise made anew and written back. Each link, store page
 * and e-mail included, passes through OpenURL, which checks it and then hands it to the installed
 * backend or, with none installed, to the recorder. Changing the data directory drops the id held
 * in memory, so the next DeviceId call may return a different one.
 */
#include "platform/core/OperatingSystem.h"

#include <sys/utsname.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

#ifndef BRIVO_VERSION
#define BRIVO_VERSION "0.0.0-dev"
#endif
#ifndef BRIVO_BUILD_ID
#define BRIVO_BUILD_ID "dev"
#endif

namespace engine {
namespace {

constexpr const char* kDefaultApplicationId = "com.zelmo.brivo";
constexpr const char* kDeviceIdFile = "device_id.txt";
// Has to stay a multiple of 8, because NewDeviceId fills it from 32-bit words of 8 hex digits
// each: 32 / 8 = 4 words.
constexpr std::size_t kDeviceIdLength = 32;

class RecordingOsBackend final : public OsBackend {
  public:
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

struct OsState {
    std::string dataDirectory;
    std::string deviceId;  // empty until first asked for
    std::string applicationId = kDefaultApplicationId;
    // Lives beside the installed backend rather than in its place, so recorded links survive a
    // switch to another backend and back.
    RecordingOsBackend recorder;
    std::unique_ptr<OsBackend> installed;
};

OsState& State() {
    static OsState state;
    return state;
}

OsBackend& Backend() {
    OsState& s = State();
    return s.installed ? *s.installed : static_cast<OsBackend&>(s.recorder);
}

// Upper-case digits fail too, as NewDeviceId writes only lower-case ones.
bool IsDeviceId(std::string_view text) {
    if (text.size() != kDeviceIdLength)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The device id must not come from the game's seeded sequence: drawing from it would shift every level
// layout.
std::string NewDeviceId() {
    std::array<std::uint32_t, kDeviceIdLength / 8> words{};
    try {
        std::random_device device;
        for (auto& word : words)
            word = device();
    } catch (const std::exception&) {
        // No entropy source on this system: the clock still tells two devices apart in practice.
        const auto now =
            static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        // seed_seq keeps 32 bits of each value, so the 64-bit clock count goes in as two halves.
        std::seed_seq seq{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32)};
        std::mt19937 fallback(seq);
        for (auto& word : words)
            word = static_cast<std::uint32_t>(fallback());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(kDeviceIdLength);
    for (std::uint32_t word : words) {
        // Goes from the highest four bits to the lowest and keeps leading zeros, so 0x1f becomes
        // 0000001f and the id has its full length whatever the words hold.
        for (int shift = 28; shift >= 0; shift -= 4)
            id.push_back(kHex[(word >> shift) & 0xf]);
    }
    return id;
}

// Returns an empty string both for an absent file and for a damaged one; only the second is
// logged, since a first run has no file yet.
std::string ReadDeviceId(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return {};
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // getline removes the newline but not a carriage return or trailing blanks, which would
    // otherwise make a good id fail the length check.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    if (IsDeviceId(line))
        return line;
    Log::Error("[OperatingSystem] device id file " + file.string() + " is damaged; a new id replaces it");
    return {};
}

// Written to a side file and renamed over the old one, so a crash never leaves half an id behind.
bool WriteDeviceId(const std::filesystem::path& file, const std::string& id) {
    std::error_code ec;
    // An error here is not examined: if the directory is unusable, opening the side file fails and
    // the stream check below catches it.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << id << '\n';
        // Closing flushes the buffer, so a full disk shows in the stream's state before the rename
        // puts the file in place.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Works on bytes: a space becomes %20 and a two-byte UTF-8 letter such as é becomes %C3%A9.
// Characters listed in keep pass through unchanged.
std::string PercentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~' || keep.find(c) != std::string_view::npos;
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        }
    }
    return out;
}

bool IsSafeUrl(std::string_view url) {
    if (url.empty())
        return false;
    for (char c : url) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
        // would count as control characters, so links with raw UTF-8 would be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

}  // namespace

void OperatingSystem::SetDataDirectory(const std::string& path) {
    OsState& s = State();
    s.dataDirectory = path;
    s.deviceId.clear();
}

std::string OperatingSystem::DeviceId() {
    OsState& s = State();
    if (!s.deviceId.empty())
        return s.deviceId;
    if (s.dataDirectory.empty()) {
        s.deviceId = NewDeviceId();
        return s.deviceId;
    }
    const std::filesystem::path file = std::filesystem::path(s.dataDirectory) / kDeviceIdFile;
    s.deviceId = ReadDeviceId(file);
    if (s.deviceId.empty()) {
        s.deviceId = NewDeviceId();
        if (!WriteDeviceId(file, s.deviceId)) {
            Log::Error("[OperatingSystem] cannot write " + file.string() +
                       "; the device id lasts for this run only");
        }
    }
    return s.deviceId;
}

std::string OperatingSystem::ApplicationId() {
    return State().applicationId;
}

void OperatingSystem::SetApplicationId(const std::string& id) {
    if (id.empty()) {
        Log::Error("[OperatingSystem] empty application id refused; keeping " + State().applicationId);
        return;
    }
    State().applicationId = id;
}

std::string OperatingSystem::DeviceModel() {
    utsname system{};
    if (::uname(&system) != 0 || system.machine[0] == '\0')
        return "unknown";
    return system.machine;
}

std::string OperatingSystem::Name() {
    utsname system{};
    if (::uname(&system) != 0 || system.sysname[0] == '\0')
        return "unknown";
    return std::string(system.sysname) + " " + system.release;
}

std::string OperatingSystem::Version() {
    return BRIVO_VERSION;
}
std::string OperatingSystem::BuildId() {
    return BRIVO_BUILD_ID;
}

bool OperatingSystem::IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

bool OperatingSystem::OpenURL(const std::string& url) {
    if (!IsSafeUrl(url)) {
        Log::Error(
            "[OperatingSystem] refused to open a link that is empty or has spaces or control characters");
        return false;
    }
    if (!Backend().OpenUrl(url)) {
        Log::Error("[OperatingSystem] could not open " + url);
        return false;
    }
    return true;
}

bool OperatingSystem::OpenStorePage(const std::string& appId) {
    return OpenURL("market://details?id=" + PercentEncode(appId, ""));
}

// A subject of "Hi there" goes out as subject=Hi%20there. Encoding comes before OpenURL's check,
// so spaces and line breaks in the text do not get the link refused.
bool OperatingSystem::OpenEmail(const std::string& address, const std::string& subject,
                                const std::string& body) {
    // '@' stays readable in the address; everything else that is not plain text is encoded, '?' and '&'
    // included.
    return OpenURL("mailto:" + PercentEncode(address, "@") + "?subject=" + PercentEncode(subject, "") +
                   "&body=" + PercentEncode(body, ""));
}

// Takes ownership of the new backend and destroys the one installed before.
void OperatingSystem::SetBackend(std::unique_ptr<OsBackend> backend) {
    State().installed = std::move(backend);
}

// The reference is to the recorder's own list, so later recorded links and ClearOpenedUrls change
// what the caller sees.
const std::vector<std::string>& OperatingSystem::OpenedUrls() {
    return State().recorder.urls;
}

void OperatingSystem::ClearOpenedUrls() {
    State().recorder.urls.clear();
}

}  // namespace engine
