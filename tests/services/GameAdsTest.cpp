// The mediation's start against the game's own services server on a real socket: the first run's defaults,
// the settings request and what every kind of bad answer leaves behind, the internet check and the contact
// link.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>

#include "ServicesTestKit.h"
#include "TestFolder.h"
#include "platform/store/Prefs.h"
#include "services/GameAds.h"

namespace servicestest {
namespace {

using app::ServerFault;
using Brivo::GameAds;
using engine::Prefs;
using Kind = ServerFault::Kind;
namespace fs = std::filesystem;

// The stored settings: every entry whose key ends in _String or _Int, with its value as text.
std::map<std::string, std::string> StoredSettings() {
    // Text is wrapped in quotes so that a stored "1" and a stored 1 differ in the map. Obscured
    // entries, and keys without one of the two endings such as PlayTime and FirstOpen, are left
    // out.
    std::map<std::string, std::string> settings;
    for (const engine::Store::Entry& entry : engine::Store::CurrentOrFallback().Entries()) {
        if (!entry.obscured && (entry.key.ends_with("_String") || entry.key.ends_with("_Int")))
            settings[entry.key] =
                entry.isText ? "\"" + entry.textValue + "\"" : std::to_string(entry.intValue);
    }
    return settings;
}

class GameAdsTest : public ServicesTest {
  protected:
    GameAdsTest() { dir = testfolder::FreshTestFolder("brivo-gameads"); }
    ~GameAdsTest() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    // Creates the mediator and runs one frame, which is enough for its start work: the first-run
    // defaults are stored, and with the services off the settings request has already ended on
    // return.
    GameAds* Start() {
        GameAds* ads = engine::GameObject::Create("GameAds")->AddComponent<GameAds>();
        Step();
        return ads;
    }
    // Frames until the settings request has ended.
    int AwaitSettings() {
        // Gives the number of frames stepped, which callers require to be above zero. The sink is
        // not emptied here, so this waits for the first answer of a test only.
        return StepUntil([this] { return !sink.settings.empty(); });
    }

    fs::path dir;
};

TEST_F(GameAdsTest, FirstRunWritesTheDefaultsOnceAndLaterStartsCountPlayTime) {
    // This key must come back as ApplovinId_String below, which shows that the default is taken
    // from the configuration that was current at the start.
    config.networkBSdkKey = std::string(86, 'k');
    engine::ServicesConfig::SetCurrent(config);
    Start();
    EXPECT_EQ(Prefs::GetInt("FirstOpen"), 1);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Prefs::GetInt("PlayTime", -1), 0);
    EXPECT_EQ(Prefs::GetInt("RunningAds", -1), 0);
    const std::map<std::string, std::string> expected{
        {"AdmobAppId_String", "\"\""},
        {"AdmobBannerId_String", "\"\""},
        {"AdmobInterstitialId_String", "\"\""},
        {"AdmobRewardedId_String", "\"\""},
        {"ApplovinId_String", "\"" + std::string(86, 'k') + "\""},
        {"FAN_BannerId_String", "\"\""},
        {"FAN_InterstitialId_String", "\"\""},
        {"InterstitialSort_String", "\"3,1\""},
        {"RewardedSort_String", "\"2,1\""},
        {"ShowAdsLow_String", "\"0,2\""},
        {"ShowAdsLow_Int", "80"},
        {"ShowAdsMedium_String", "\"2,10\""},
        {"ShowAdsMedium_Int", "90"},
        {"ShowAdsHigh_Int", "100"},
        {"ShowAdsHigh_String", "\"10\""},
        {"BannerCategory_String", "\"1\""},
        {"Anim_Skarnow_Int", "0"},
        {"Rating_Url_String", "\"\""},
    };
    // Whole maps are compared, so a default that is missing, renamed or added fails as surely as a
    // wrong value.
    EXPECT_EQ(StoredSettings(), expected);
    // With the services off the request ends at once, and says so without an error.
    EXPECT_EQ(sink.settings, std::vector<std::string>{"failed the services are off"});
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Differs from the default "3,1", so a later start that wrote the defaults again would be
    // noticed.
    Prefs::SetString("InterstitialSort_String", "1");
    for (int run = 1; run <= 2; ++run) {
        // The old mediator has to be gone before the next one starts, since a second copy beside a
        // living one is destroyed. The frame in between completes the destruction. PlayTime then
        // goes from 0 to 1 and 2.
        engine::Destroy(GameAds::Instance()->gameObject());
        Step();
        Start();
        EXPECT_EQ(Prefs::GetInt("PlayTime"), run);
    }
    EXPECT_EQ(Prefs::GetString("InterstitialSort_String"), "1") << "the defaults are written once";
}

TEST_F(GameAdsTest, SettingsAreStoredInArrayOrderAndReachTheFileInOneSave) {
    engine::Store file;
    ASSERT_TRUE(file.Open((dir / "brivo.db").string()));
    // From here the settings go to a store backed by a file instead of the fallback, so that they
    // can be read again from disk at the end.
    engine::Store::SetCurrent(&file);
    // ShowAdsHigh comes twice with different values. Entries are stored in array order, so the
    // later one wins with 55 and "later", yet all four count as applied.
    Serve({}, Write("settings.json", R"([
        {"id": 1, "key_name": "InterstitialSort", "string_value": "1,x,3", "int_value": 0},
        {"id": 2, "key_name": "ShowAdsHigh", "string_value": "10", "int_value": 40},
        {"id": 3, "key_name": "RewardedSort", "string_value": "3", "int_value": 0},
        {"id": 4, "key_name": "ShowAdsHigh", "string_value": "later", "int_value": 55}
    ])"));
    GameAds* ads = Start();
    ASSERT_GT(AwaitSettings(), 0);
    EXPECT_EQ(sink.settings, std::vector<std::string>{"applied 4"});
    EXPECT_EQ(Prefs::GetInt("ShowAdsHigh_Int"), 55);
    EXPECT_EQ(Prefs::GetString("ShowAdsHigh_String"), "later");
    // The lists are built from the answer just stored, with the usual reading of integers: "1,x,3"
    // becomes 1 and 3.
    EXPECT_EQ(ads->_sortInterstitial, (std::vector<int>{1, 3}));
    EXPECT_EQ(ads->_sortRewared, (std::vector<int>{3}));
    // The store is detached before it is closed, so no later settings access goes to a closed
    // file.
    engine::Store::SetCurrent(nullptr);
    file.Close();

    // A second store object on the same path can only know what was written to disk, not what the
    // first one held in memory.
    engine::Store reopened;
    ASSERT_TRUE(reopened.Open((dir / "brivo.db").string()));
    EXPECT_EQ(reopened.GetInt("ShowAdsHigh_Int"), 55);
    EXPECT_EQ(reopened.GetString("RewardedSort_String"), "3");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

struct BadAnswer {
    const char* name;
    // An empty fault means that the server behaves well and the served file itself is the bad
    // part.
    ServerFault fault;
    const char* settings;  // the file served; null: the game's own
    const char* mention;   // in the reported error
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct. It has to stay in the namespace of BadAnswer for that.
void PrintTo(const BadAnswer& c, std::ostream* os) {
    *os << c.name;
}

class GameAdsBadAnswers : public GameAdsTest, public testing::WithParamInterface<BadAnswer> {};

TEST_P(GameAdsBadAnswers, LeaveTheStoredSettingsAsTheyWereLogOneLineAndNeverHoldAFrame) {
    const BadAnswer& c = GetParam();
    // Marks the first run as done. Otherwise the start would write the defaults over the values
    // set here, and the comparison with the earlier map would fail for a reason unrelated to the
    // answer.
    Prefs::SetInt("FirstOpen", 1);
    Prefs::SetString("InterstitialSort_String", "2,1");
    // InterstitialSort has both a text and an integer stored, so an answer applied by half would
    // show in either of them.
    Prefs::SetInt("InterstitialSort_Int", 7);
    Prefs::SetString("ShowAdsLow_String", "1,3");
    const std::map<std::string, std::string> before = StoredSettings();
    // The 0.6 given to Serve is well below the 3 of the Slow case, which therefore ends as timed
    // out.
    Serve(c.fault, c.settings ? Write("bad.json", c.settings) : AssetFile("settings.json"), 0.6);
    GameAds* ads = Start();
    const int frames = AwaitSettings();
    ASSERT_GT(frames, 0) << "the request never ended";
    ASSERT_EQ(sink.settings.size(), 1u);
    // rfind with position 0 matches at the very start only, so this is a test for the prefix.
    EXPECT_EQ(sink.settings[0].rfind("failed ", 0), 0u) << sink.settings[0];
    EXPECT_NE(sink.settings[0].find(c.mention), std::string::npos) << sink.settings[0];
    EXPECT_EQ(StoredSettings(), before);
    // Together the two counts mean that exactly one error was logged and that it was this one.
    EXPECT_EQ(CountErrors("settings request failed"), 1);
    EXPECT_EQ(errors.size(), 1u);
    // The stored "2,1" would have been readable, so the empty list shows that the lists are not
    // filled from old settings after a failure.
    EXPECT_TRUE(ads->_sortInterstitial.empty()) << "a failed run initialises nothing";
    // Only these two faults keep the request open for a while. If waiting blocked the frame, the
    // request would end after a handful of frames instead of more than a hundred.
    if (c.fault.kind == Kind::Stall || c.fault.kind == Kind::Slow) {
        EXPECT_GT(frames, 100) << "frames went on while the answer was awaited";
    }
}

// Each name becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores. "onnect" fits a capital or a small c. In goodThenBad the first entry is valid and
// the second, index 1, lacks its integer. Since the stored settings must not change, the whole
// array has to be checked before anything is written. 4294967296 is 2 to the 32nd, too large for
// an int, and 1e400 exceeds a double. The last text would only make sense pasted inside an object,
// and must be refused as it stands.
INSTANTIATE_TEST_SUITE_P(
    Answers, GameAdsBadAnswers,
    testing::Values(
        BadAnswer{"refused", {Kind::Refuse}, nullptr, "onnect"},
        BadAnswer{"status500", {Kind::Status500}, nullptr, "status is 500"},
        BadAnswer{"garbage", {Kind::Garbage}, nullptr, "not JSON"},
        BadAnswer{"tenMegabytes", {Kind::Huge}, nullptr, "larger than"},
        BadAnswer{"stallAfterTheHeaders", {Kind::Stall}, nullptr, "timed out"},
        BadAnswer{"slowerThanTheTimeOut", {Kind::Slow, 3}, nullptr, "timed out"},
        BadAnswer{"object", {}, R"({"config": []})", "not a JSON array"},
        BadAnswer{"missingMember",
                  {},
                  R"([{"id":1,"key_name":"InterstitialSort","string_value":"9"}])",
                  "int_value"},
        BadAnswer{"textForInteger",
                  {},
                  R"([{"id":1,"key_name":"A","string_value":"9","int_value":"9"}])",
                  "int_value"},
        BadAnswer{
            "fraction", {}, R"([{"id":1,"key_name":"A","string_value":"9","int_value":1.5}])", "int_value"},
        BadAnswer{"beyond32Bits",
                  {},
                  R"([{"id":1,"key_name":"A","string_value":"9","int_value":4294967296}])",
                  "int_value"},
        BadAnswer{"numberForText",
                  {},
                  R"([{"id":1,"key_name":"A","string_value":9,"int_value":9}])",
                  "string_value"},
        BadAnswer{"emptyKey", {}, R"([{"id":1,"key_name":"","string_value":"9","int_value":9}])", "key_name"},
        BadAnswer{"goodThenBad",
                  {},
                  R"([{"id":1,"key_name":"InterstitialSort","string_value":"9","int_value":9},
                      {"id":2,"key_name":"ShowAdsLow","string_value":"9"}])",
                  "entry 1"},
        BadAnswer{"nested", {}, R"([[[[[[{"id":1}]]]]]])", "nested"},
        BadAnswer{"numberOverflow",
                  {},
                  R"([{"id":1,"key_name":"A","string_value":"9","int_value":1e400}])",
                  "a number out of range"},
        BadAnswer{"splicedIntoTheWrapper", {}, R"([], "config": [{"id":1}])", "not JSON"}),
    [](const testing::TestParamInfo<BadAnswer>& info) { return info.param.name; });

TEST_F(GameAdsTest, InternetCheckAnswersConnectedOnlyForAnAnswerWithoutAnError) {
    struct Case {
        const char* what;
        std::optional<ServerFault> fault;  // none: the services are off
        bool connected;
    };
    for (const Case& c : std::vector<Case>{{"the server answers 204", ServerFault{}, true},
                                           {"connection refused", ServerFault{Kind::Refuse}, false},
                                           {"an error status", ServerFault{Kind::Status500}, false},
                                           {"services off", std::nullopt, false}}) {
        if (c.fault) {
            Serve(*c.fault);
        } else {
            engine::ServicesConfig::SetCurrent({});
        }
        GameAds* ads = engine::GameObject::Create("GameAds")->AddComponent<GameAds>();
        // Stays without a value until the callback runs, so "not answered yet" is distinct from an
        // answer of false.
        std::optional<bool> answer;
        ads->StartRoutine(ads->checkInternetConnection([&answer](bool connected) { answer = connected; }));
        ASSERT_GE(StepUntil([&answer] { return answer.has_value(); }), 0) << c.what;
        EXPECT_EQ(*answer, c.connected) << c.what;
        // The mediator goes before the server and before the next round. One left alive would make
        // the next round's mediator the second copy, and its check would go away with it.
        engine::Destroy(ads->gameObject());
        Step();
        server.reset();
    }
}

TEST_F(GameAdsTest, ContactOpensANewMailToTheConfiguredAddressAndASecondMediatorGoesAway) {
    config.contactAddress = "help@zelmo.example";
    engine::ServicesConfig::SetCurrent(config);
    GameAds* ads = Start();
    // By the end of the next frame this copy is destroyed, so the pointer must not be used
    // afterwards.
    GameAds* second = engine::GameObject::Create("GameAds")->AddComponent<GameAds>();
    Step();
    EXPECT_EQ(GameAds::Instance(), ads);
    EXPECT_EQ(e.FindObjectOfType<GameAds>(), ads) << "the later copy is destroyed";
    (void)second;
    ads->Contact();
    ASSERT_EQ(engine::OperatingSystem::OpenedUrls().size(), 1u);
    // Only the beginning of the address is compared, so whatever follows in the subject is free to
    // change.
    EXPECT_EQ(engine::OperatingSystem::OpenedUrls()[0].rfind("mailto:help@zelmo.example?subject=Brivo", 0),
              0u)
        << engine::OperatingSystem::OpenedUrls()[0];

    engine::ServicesConfig::SetCurrent({});
    ads->Contact();
    // Still the one page from the first call: without an address nothing is opened, and an error
    // is logged instead.
    EXPECT_EQ(engine::OperatingSystem::OpenedUrls().size(), 1u);
    EXPECT_EQ(CountErrors("no contact address"), 1);
}

}  // namespace
}  // namespace servicestest
