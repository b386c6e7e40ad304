/*
 * Tests OperatingSystem, whose state outlives a single test: the data directory with its device
 * id, the application id, the link backend and the list of opened links. The fixture therefore
 * sets that state before each test, puts it back afterwards, and gathers logged errors so that
 * tests can count them. SetDataDirectory drops the cached id, which is how tests imitate a new
 * run. Links go to the installed backend, or without one to the recorder that OpenedUrls reads.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class OperatingSystemTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep test programs that run at the same time out of each
        // other's files. The remove_all below clears what an earlier process with the same id may
        // have left.
        dir_ = fs::temp_directory_path() / ("brivo-os-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        OperatingSystem::SetDataDirectory(dir_.string());
        OperatingSystem::SetBackend(nullptr);
        OperatingSystem::ClearOpenedUrls();
        Log::SetStderrEnabled(false);
        // The listener captures this, so TearDown has to remove it before the fixture is
        // destroyed. The text is stored as a string because a string_view does not own its
        // characters.
        listener_ = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error)
                errors.emplace_back(text);
        });
    }
    // The directory is deleted last, once OperatingSystem no longer points at it. The application
    // id is put back by value, since an empty one would be refused.
    void TearDown() override {
        Log::RemoveListener(listener_);
        Log::SetStderrEnabled(true);
        OperatingSystem::SetBackend(nullptr);
        OperatingSystem::ClearOpenedUrls();
        OperatingSystem::SetDataDirectory("");
        OperatingSystem::SetApplicationId("com.zelmo.brivo");
        fs::remove_all(dir_);
    }

    fs::path IdFile() const { return dir_ / "device_id.txt"; }
    static bool LooksLikeDeviceId(const std::string& id) {
        return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    fs::path dir_;
    std::vector<std::string> errors;

  private:
    int listener_ = 0;
};

TEST_F(OperatingSystemTest, DeviceIdIsMadeOnceAndReadBackOnTheNextRun) {
    const std::string id = OperatingSystem::DeviceId();
    EXPECT_TRUE(LooksLikeDeviceId(id)) << id;
    EXPECT_EQ(OperatingSystem::DeviceId(), id);

    // A new run: the cache is dropped and the id comes from the file.
    OperatingSystem::SetDataDirectory(dir_.string());
    EXPECT_EQ(OperatingSystem::DeviceId(), id);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(dir_ / "device_id.txt.tmp"));
}

TEST_F(OperatingSystemTest, EachDataDirectoryGetsItsOwnId) {
    const std::string first = OperatingSystem::DeviceId();
    // SetUp created only dir_, so this subdirectory has to be made when the id is stored.
    OperatingSystem::SetDataDirectory((dir_ / "other").string());
    const std::string second = OperatingSystem::DeviceId();
    EXPECT_TRUE(LooksLikeDeviceId(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(dir_ / "other" / "device_id.txt"));
}

TEST_F(OperatingSystemTest, StoredIdWithLineEndingIsAccepted) {
    std::ofstream(IdFile()) << "0123456789abcdef0123456789abcdef\r\n";
    EXPECT_EQ(OperatingSystem::DeviceId(), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(errors.empty());
}

TEST_F(OperatingSystemTest, DamagedIdFileIsReplacedWithAFreshId) {
    // The rows are empty, not hex, too short, upper case, and two digits too long. An empty file
    // counts as damage and logs an error, unlike a missing file, which is a normal first run.
    const std::string damaged[] = {"", "xyz", "0123456789abcdef", "0123456789ABCDEF0123456789ABCDEF",
                                   "0123456789abcdef0123456789abcdef00"};
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        errors.clear();
        std::ofstream(IdFile(), std::ios::trunc) << content;
        // Drops the id cached in the round before; otherwise DeviceId would answer from memory and
        // not look at the damaged file.
        OperatingSystem::SetDataDirectory(dir_.string());
        const std::string id = OperatingSystem::DeviceId();
        EXPECT_TRUE(LooksLikeDeviceId(id)) << id;
        EXPECT_EQ(errors.size(), 1u);
        // Drops the cache again, so an equal id shows that the fresh one was written over the
        // damaged content.
        OperatingSystem::SetDataDirectory(dir_.string());
        EXPECT_EQ(OperatingSystem::DeviceId(), id);
    }
}

TEST_F(OperatingSystemTest, UnwritableDataDirectoryKeepsTheIdInMemory) {
    // A plain file where the directory should be: nothing can be created beneath it.
    const fs::path blocked = dir_ / "blocked";
    std::ofstream(blocked) << "not a directory";
    OperatingSystem::SetDataDirectory((blocked / "data").string());
    const std::string id = OperatingSystem::DeviceId();
    EXPECT_TRUE(LooksLikeDeviceId(id));
    EXPECT_EQ(OperatingSystem::DeviceId(), id);
    // One error for two calls: the second is answered from memory without another report.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(OperatingSystemTest, WithoutDataDirectoryTheIdLivesInMemory) {
    // An empty path is a valid setting that means no storage, so unlike the blocked directory it
    // logs no error.
    OperatingSystem::SetDataDirectory("");
    const std::string id = OperatingSystem::DeviceId();
    EXPECT_TRUE(LooksLikeDeviceId(id));
    EXPECT_EQ(OperatingSystem::DeviceId(), id);
    EXPECT_FALSE(fs::exists(IdFile()));
    EXPECT_TRUE(errors.empty());
}

TEST_F(OperatingSystemTest, ApplicationIdIsConfigurableButNeverEmpty) {
    EXPECT_EQ(OperatingSystem::ApplicationId(), "com.zelmo.brivo");
    OperatingSystem::SetApplicationId("com.example.other");
    EXPECT_EQ(OperatingSystem::ApplicationId(), "com.example.other");
    OperatingSystem::SetApplicationId("");
    EXPECT_EQ(OperatingSystem::ApplicationId(), "com.example.other");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(OperatingSystemTest, LinksAreBuiltAndEncoded) {
    struct Case {
        const char* name;
        bool (*open)();
        const char* url;
    };
    // Text is encoded byte by byte: a space becomes %20, and the UTF-8 letter C5 BC becomes
    // %C5%BC. A line break in the subject becomes %0D%0A and so cannot start a new mail header. In
    // the address @ stays as it is, while ? and & are encoded so that they cannot open or extend
    // the query.
    const Case cases[] = {
        {"web page", [] { return OperatingSystem::OpenURL("https://example.com/privacy?x=1"); },
         "https://example.com/privacy?x=1"},
        {"store page", [] { return OperatingSystem::OpenStorePage("com.zelmo.brivo"); },
         "market://details?id=com.zelmo.brivo"},
        {"store page with odd id", [] { return OperatingSystem::OpenStorePage("a&b=c d"); },
         "market://details?id=a%26b%3Dc%20d"},
        {"plain e-mail", [] { return OperatingSystem::OpenEmail("help@zelmo.com", "Hi", "Text"); },
         "mailto:help@zelmo.com?subject=Hi&body=Text"},
        {"empty subject and body", [] { return OperatingSystem::OpenEmail("help@zelmo.com", "", ""); },
         "mailto:help@zelmo.com?subject=&body="},
        {"reserved characters",
         [] { return OperatingSystem::OpenEmail("help@zelmo.com", "A & B = 100%?", "x#y+z/w"); },
         "mailto:help@zelmo.com?subject=A%20%26%20B%20%3D%20100%25%3F&body=x%23y%2Bz%2Fw"},
        {"header injection through the body",
         [] { return OperatingSystem::OpenEmail("help@zelmo.com", "Hi\r\nBcc: evil@x.com", "line1\nline2"); },
         "mailto:help@zelmo.com?subject=Hi%0D%0ABcc%3A%20evil%40x.com&body=line1%0Aline2"},
        {"recipients smuggled into the address",
         [] { return OperatingSystem::OpenEmail("help@zelmo.com?cc=evil@x.com&", "s", "b"); },
         "mailto:help@zelmo.com%3Fcc%3Devil@x.com%26?subject=s&body=b"},
        {"UTF-8 text",
         [] { return OperatingSystem::OpenEmail("a@b.c", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", ""); },
         "mailto:a@b.c?subject=Za%C5%BC%C3%B3%C5%82%C4%87&body="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperatingSystem::ClearOpenedUrls();
        EXPECT_TRUE(c.open());
        EXPECT_EQ(OperatingSystem::OpenedUrls(), std::vector<std::string>{c.url});
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(OperatingSystemTest, UnsafeLinksAreRefused) {
    // The explicit length of 22 keeps the zero byte and the x after it; built from the bare
    // literal, the string would end after 20 characters and be an ordinary link.
    const std::string unsafe[] = {"", "https://example.com/a b", "https://example.com/\n--flag",
                                  std::string("https://example.com/\0x", 22), "https://example.com/\x7f"};
    for (const std::string& url : unsafe) {
        SCOPED_TRACE(url);
        errors.clear();
        EXPECT_FALSE(OperatingSystem::OpenURL(url));
        EXPECT_EQ(errors.size(), 1u);
    }
    EXPECT_TRUE(OperatingSystem::OpenedUrls().empty());
}

// Records each link and answers with a fixed result. The list belongs to the test body and ends
// with it, while the backend stays installed until it is replaced, so no link may be opened in
// between.
class FakeBackend : public OsBackend {
  public:
    FakeBackend(std::vector<std::string>& log, bool succeed) : log_(log), succeed_(succeed) {}
    bool OpenUrl(const std::string& url) override {
        log_.push_back(url);
        return succeed_;
    }

  private:
    std::vector<std::string>& log_;
    bool succeed_;
};

TEST_F(OperatingSystemTest, InstalledBackendOpensLinksUntilTheRecorderIsPutBack) {
    std::vector<std::string> opened;
    OperatingSystem::SetBackend(std::make_unique<FakeBackend>(opened, true));
    EXPECT_TRUE(OperatingSystem::OpenStorePage("com.zelmo.brivo"));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.zelmo.brivo"});
    EXPECT_TRUE(OperatingSystem::OpenedUrls().empty());

    OperatingSystem::SetBackend(nullptr);
    EXPECT_TRUE(OperatingSystem::OpenURL("https://example.com"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(OperatingSystem::OpenedUrls(), std::vector<std::string>{"https://example.com"});
}

TEST_F(OperatingSystemTest, BackendFailureIsReportedAndLogged) {
    std::vector<std::string> opened;
    OperatingSystem::SetBackend(std::make_unique<FakeBackend>(opened, false));
    EXPECT_FALSE(OperatingSystem::OpenEmail("help@zelmo.com", "s", "b"));
    // The link reached the backend exactly once, so a failed open is not tried again.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace engine
