/*
 * Builds levels headless and reports what the build produced, as text, as JSON lines or as a
 * difficulty table with an optional plot. RunLayoutTool calls BuildLevel once per level; that
 * loads the level scene in a short-lived engine, and ReadPlatform copies the built objects into
 * plain report structs. The structs outlive the engine, so ToJson, PrintLevel and SummaryOf work
 * from them alone. Shared state is borrowed on the way: the current engine::Store is swapped
 * around each build, and the log's stderr switch and listener are changed for the whole run.
 */
#include "app/LayoutTool.h"

#include "app/LayoutPlot.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <optional>

#include <charconv>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "content/LevelContent.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Train.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace app {

namespace {

// The defaults describe a removed holder. PrintLevel and SummaryOf test for a negative type before
// they use the other fields, while ToJson writes the defaults out as they are.
struct HolderReport {
    int type = -1;
    float speed = 0;
    float fillA = 0, fillB = 0;
    int piecesA = 0, piecesB = 0;
};

struct PlatformReport {
    int chunk = 0;
    int railsCount = 0;
    int trainsCount = 0;    // as drawn
    int trainsOnRails = 0;  // as placed: at most two a rail
    std::string parkingType;
    int parkingSize = 0;
    float parkingFillAmount = 0;  // what the parking was set up with, after any cut
    float parkingFillDrawn = 0, parkingFillCut = 1;
    // The level's rules, and the range the trains' fills were drawn from.
    float minTrainFillAmount = 0, maxTrainFillAmount = 0, minTrainSpeed = 0, maxTrainSpeed = 0;
    float trainFillFrom = 0, trainFillTo = 0;
    // One entry per element of trains1, removed ones included, so an index here is also the index
    // in the built platform.
    std::vector<HolderReport> holders;
};

struct LevelReport {
    int level = 0;
    std::vector<PlatformReport> platforms;
    // Taken from the scene's manager as it is, not added up from the parkingSize values.
    int totalPlaces = 0;
};

// The enum value indexes the table directly, so the names must stay in enum order and the type
// must lie in 0 to kTypeCount - 1. A name too many fails to compile, but one too few leaves a null
// pointer at the end.
const char* ParkingTypeName(Parking::ParkingType type) {
    static const char* const names[Parking::kTypeCount] = {"_2",  "_6",  "_10", "_14",   "_16",
                                                           "_20", "_24", "_28", "_32MAX"};
    return names[static_cast<int>(type)];
}

// Copies values and keeps no reference to the platform, because the engine that owns it is gone by
// the time the report is printed.
PlatformReport ReadPlatform(const Brivo::Platform& platform) {
    PlatformReport r;
    r.chunk = platform.chunkID();
    r.railsCount = platform.railsCount();
    r.trainsCount = platform.trainsCount();
    r.minTrainFillAmount = platform.minTrainFillAmount();
    r.maxTrainFillAmount = platform.maxTrainFillAmount();
    r.minTrainSpeed = platform.minTrainSpeed();
    r.maxTrainSpeed = platform.maxTrainSpeed();
    r.parkingFillAmount = platform.parkingPlacesFillAmount();
    r.parkingFillDrawn = platform.parkingFillAmountDrawn();
    r.parkingFillCut = platform.parkingFillCut();
    r.trainFillFrom = platform.trainFillFrom();
    r.trainFillTo = platform.trainFillTo();
    if (platform.parking) {
        r.parkingType = ParkingTypeName(platform.parking->parkingType());
        r.parkingSize = platform.parking->myParkingSize;
    }
    for (const engine::Ref<Train>& ref : platform.trains1) {
        HolderReport h;
        // A holder without a train, or with a negative trainTypeID, falls through with the default
        // values and is still appended below.
        if (const Train* train = ref.get(); train && train->trainTypeID >= 0) {
            h.type = train->trainTypeID;
            h.speed = train->speed;
            h.fillA = train->trainA ? train->fillAmountA() : 0;
            h.fillB = train->trainB ? train->fillAmountB() : 0;
            h.piecesA = train->KeptPiecesA();
            h.piecesB = train->KeptPiecesB();
            // Counts the trains that are really there: a holder with both A and B adds 2, one with
            // a single side adds 1.
            r.trainsOnRails += (train->trainA ? 1 : 0) + (train->trainB ? 1 : 0);
        }
        r.holders.push_back(h);
    }
    return r;
}

// Builds the level scene in an engine of its own, on an in-memory store holding only the level number.
LevelReport BuildLevel(int level) {
    LevelReport report;
    report.level = level;
    engine::Store store;
    engine::Store* previous = engine::Store::Current();
    // The static LevelManager calls and the scene build below must find this store, so it is
    // installed before the engine exists.
    engine::Store::SetCurrent(&store);
    {
        // The inner block destroys the engine while the local store is still current and alive.
        // Only then is the previous store put back, so nothing in the engine's teardown can touch
        // the caller's store through Store::Current().
        engine::Engine engine;
        content::RegisterLevelContent();
        engine.RegisterScene(Brivo::LevelManager::kLevelsScene, content::BuildLevelsScene);
        // The level and chunk have to be chosen before LoadScene, since the scene is built for
        // whatever they hold at that moment.
        Brivo::LevelManager::SetCurrentLevelID(level);
        Brivo::LevelManager::currentLevelChunkID = 0;
        engine.LoadScene(Brivo::LevelManager::kLevelsScene, engine::LoadSceneMode::Additive);
        // Without a manager in the scene the report keeps its level number, with no platforms and
        // 0 places.
        if (const auto* manager = engine.FindObjectOfType<ScenePrefabsManager>(true)) {
            for (const Brivo::Platform* platform : manager->levelPlatforms)
                if (platform)
                    report.platforms.push_back(ReadPlatform(*platform));
            report.totalPlaces = manager->GetCarsAmountInAllPlatform();
        }
    }
    engine::Store::SetCurrent(previous);
    return report;
}

// A float as the double with the same shortest decimal form, so that 0.2f prints as 0.2.
double Decimal(float value) {
    // std::to_chars writes the shortest text that reads back as the same float. For 0.2f that is
    // "0.2", which strtod turns into the double nearest 0.2; a plain conversion would give
    // 0.20000000298 and print all those digits.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc())
        return value;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

// ordered_json keeps the keys in the order written here, where the plain json type would sort them
// by name.
nlohmann::ordered_json ToJson(const LevelReport& report) {
    // Starting from array() makes a level without platforms come out as [] and not as null; the
    // holders below do the same.
    nlohmann::ordered_json platforms = nlohmann::ordered_json::array();
    for (const PlatformReport& p : report.platforms) {
        nlohmann::ordered_json holders = nlohmann::ordered_json::array();
        for (const HolderReport& h : p.holders)
            holders.push_back({{"type", h.type},
                               {"speed", Decimal(h.speed)},
                               {"fillA", Decimal(h.fillA)},
                               {"fillB", Decimal(h.fillB)},
                               {"piecesA", h.piecesA},
                               {"piecesB", h.piecesB}});
        // The level's rules keep their names; what the build derived from them is named for what it is.
        platforms.push_back({{"chunk", p.chunk},
                             {"railsCount", p.railsCount},
                             {"trainsCount", p.trainsCount},
                             {"trainsOnRails", p.trainsOnRails},
                             {"parkingType", p.parkingType},
                             {"parkingSize", p.parkingSize},
                             {"parkingFillAmount", Decimal(p.parkingFillAmount)},
                             {"parkingFillDrawn", Decimal(p.parkingFillDrawn)},
                             {"parkingFillCut", Decimal(p.parkingFillCut)},
                             {"minTrainFillAmount", Decimal(p.minTrainFillAmount)},
                             {"maxTrainFillAmount", Decimal(p.maxTrainFillAmount)},
                             {"trainFillFrom", Decimal(p.trainFillFrom)},
                             {"trainFillTo", Decimal(p.trainFillTo)},
                             {"minTrainSpeed", Decimal(p.minTrainSpeed)},
                             {"maxTrainSpeed", Decimal(p.maxTrainSpeed)},
                             {"holders", holders}});
    }
    return {{"level", report.level}, {"platforms", platforms}};
}

// The rules are printed once, from the first platform, and then each platform follows with its
// trains, its parking and its holders.
void PrintLevel(const LevelReport& report, std::ostream& out) {
    out << "level " << report.level << " (shown as " << Brivo::LevelManager::ShownLevelNumber(report.level)
        << "), " << report.totalPlaces << " parking places\n";
    out << std::fixed << std::setprecision(3);
    if (!report.platforms.empty()) {
        const PlatformReport& first = report.platforms.front();
        out << "rules of the level: train fill " << first.minTrainFillAmount << " .. "
            << first.maxTrainFillAmount << ", train speed " << first.minTrainSpeed << " .. "
            << first.maxTrainSpeed << " degrees/s\n";
    }
    for (const PlatformReport& p : report.platforms) {
        out << "chunk " << p.chunk << ": rails " << p.railsCount << ", trains " << p.trainsCount << " drawn";
        // Drawn and placed differ when the rails cannot take all the trains. With 6 drawn on 2
        // rails and 4 placed, the line reads "trains 6 drawn, 4 placed (4 slots on 2 rails)".
        if (p.trainsOnRails != p.trainsCount)
            out << ", " << p.trainsOnRails << " placed (" << 2 * p.railsCount << " slots on " << p.railsCount
                << (p.railsCount == 1 ? " rail" : " rails") << ")";
        out << ", parking " << p.parkingType << " (" << p.parkingSize << " places)\n";
        if (p.trainsOnRails > 0) {
            out << "  trains drew their fill from " << p.trainFillFrom << " .. " << p.trainFillTo;
            // This goes by the drawn count, not the placed one, so 4 drawn trains get the note
            // even if only 2 found a slot.
            if (p.trainsCount >= 4)
                out << " (the rule's range x 0.33 .. x 0.66, for 4 or more trains)";
            out << "\n";
        }
        out << "  parking fill " << p.parkingFillDrawn << " drawn";
        // A cut of exactly 1 means the drawn fill was used unchanged. Otherwise the line shows
        // both factors and the result, such as 0.800 drawn, x 0.500 = 0.400; the result is the
        // platform's own value, not a product worked out here.
        if (p.parkingFillCut != 1)
            out << ", x " << p.parkingFillCut << " for long or many trains = " << p.parkingFillAmount;
        out << ", x 8 rounded: " << p.parkingType << "\n";
        for (std::size_t j = 0; j < p.holders.size(); ++j) {
            const HolderReport& h = p.holders[j];
            out << "  holder " << j << ": ";
            if (h.type < 0) {
                out << "removed\n";
                continue;
            }
            out << "type " << h.type << ", speed " << h.speed;
            // Both sides go through the same code, and a side counts as absent when it kept no
            // pieces, whatever its fill says.
            for (const auto& [name, fill, pieces] :
                 {std::tuple{"A", h.fillA, h.piecesA}, std::tuple{"B", h.fillB, h.piecesB}}) {
                out << ", " << name;
                if (pieces > 0)
                    out << " fill " << fill << " (" << pieces << " pieces)";
                else
                    out << " none";
            }
            out << "\n";
        }
    }
    // Takes std::fixed off again, so that the caller's stream does not keep that notation.
    out.unsetf(std::ios::floatfield);
}

// Reduces a level to one point of the curve. It adds up the trains placed on rails, not those
// drawn, and a level with no trains keeps a fastest speed of 0.
DifficultyRow SummaryOf(const LevelReport& report) {
    DifficultyRow row;
    row.level = report.level;
    row.places = report.totalPlaces;
    for (const PlatformReport& p : report.platforms) {
        row.trains += p.trainsOnRails;
        // The sign of a speed is dropped before comparing, so speeds of 30 and -45 give a fastest
        // of 45. Removed holders are left out.
        for (const HolderReport& h : p.holders)
            if (h.type >= 0)
                row.fastest = std::max(row.fastest, std::fabs(h.speed));
    }
    return row;
}

// The widths 6, 8, 10 and 8 match the columns of the heading that RunLayoutTool prints; change
// both together.
void PrintSummaryRow(const DifficultyRow& row, std::ostream& out) {
    out << std::setw(6) << row.level << std::setw(8) << row.trains << std::setw(10) << std::fixed
        << std::setprecision(2) << row.fastest << std::setw(8) << row.places << "\n";
    out.unsetf(std::ios::floatfield);
}

}  // namespace

int RunLayoutTool(const LayoutCommand& command, std::ostream& out, std::ostream& err) {
    // A single level wins over a range, and with neither both ends become -1, which the check
    // below refuses. That check returns before the log is touched, so it has nothing to restore.
    const int first = command.level ? *command.level : (command.range ? command.range->first : -1);
    const int last = command.level ? *command.level : (command.range ? command.range->second : -1);
    if (first < 0 || last < first) {
        err << "brivo: layout needs a level number of 0 or more\n";
        return 2;
    }
    // Errors reach the user through the listener and `err` instead, where they can be grouped by
    // level.
    engine::Log::SetStderrEnabled(false);
    std::vector<std::string> logged;
    // The listener holds a reference to `logged`, so it must be removed before this function
    // returns.
    const int listener = engine::Log::AddListener([&logged](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error)
            logged.emplace_back(text);
    });
    // What a build logged: as it came for one level; for a range, each line once per level, with its level
    // and how often it came, so that a long range stays readable.
    const auto flushLog = [&](std::optional<int> level) {
        for (std::size_t i = 0; i < logged.size(); ++i) {
            if (!level) {
                err << logged[i] << '\n';
                continue;
            }
            // A line already seen earlier in the list is skipped, as its first occurrence carried
            // the count. For A, B, A the output is "A (2 times)" and then B.
            if (std::find(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(i), logged[i]) !=
                logged.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            const auto times = std::count(logged.begin(), logged.end(), logged[i]);
            err << "level " << *level << ": " << logged[i];
            if (times > 1)
                err << " (" << times << " times)";
            err << '\n';
        }
        // Emptied after each build, so that the next level reports only its own errors.
        logged.clear();
    };

    int status = 0;
    if (command.level) {
        const LevelReport report = BuildLevel(*command.level);
        flushLog(std::nullopt);
        if (command.json)
            out << ToJson(report).dump() << '\n';
        else
            PrintLevel(report, out);
    } else {
        // trains: placed on rails over the level's platforms; fastest: degrees a second; places: parking.
        if (!command.json)
            out << " level  trains   fastest  places\n";
        // Kept for the whole range because the plot needs all levels at once, while the table or
        // JSON lines go out level by level.
        std::vector<DifficultyRow> rows;
        // Counted in 64 bits: the range may end at the last int.
        for (long long level = first; level <= last; ++level) {
            const LevelReport report = BuildLevel(static_cast<int>(level));
            flushLog(static_cast<int>(level));
            rows.push_back(SummaryOf(report));
            if (command.json)
                out << ToJson(report).dump() << '\n';
            else
                PrintSummaryRow(rows.back(), out);
        }
        std::string error;
        // Only a range is plotted. A failure here sets status 1, but the rows are already printed
        // and the log is still restored below.
        if (!command.plot.empty() && !WriteDifficultyPlot(rows, command.plot, error)) {
            err << "brivo: " << error << '\n';
            status = 1;
        }
    }

    engine::Log::RemoveListener(listener);
    engine::Log::SetStderrEnabled(true);
    return status;
}

}  // namespace app
