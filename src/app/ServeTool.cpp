/*
 * Runs the services server in the foreground, or prints the statistics database and returns. A
 * serving run prepares the data directory, loads the ads settings, installs the signal handlers,
 * starts the server and then sleeps in a loop until a handler sets gServeStop. A failed step is
 * reported on err and ends the run with exit code 1.
 */
#include "app/ServeTool.h"

#include <chrono>
#include <csignal>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/DataDirectory.h"
#include "app/server/ServicesServer.h"
#include "app/server/StatisticsDatabase.h"

namespace app {
namespace {

// The one thing the handler and the loop share; volatile sig_atomic_t is a type a signal handler
// may write.
volatile std::sig_atomic_t gServeStop = 0;

void OnServeStop(int) {
    gServeStop = 1;
}

int DumpStatistics(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    StatisticsDatabase database;
    std::string error;
    if (!database.Open(ServicesServer::StatisticsPath(dataDir), true, error) || !database.Dump(out, error)) {
        err << "brivo serve: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

std::string DefaultSettingsFile() {
    return std::string(BRIVO_ASSET_DIR) + "/settings.json";
}

std::string DefaultAdsFile() {
    return std::string(BRIVO_ASSET_DIR) + "/ads.json";
}

int RunServeTool(const ServeCommand& command, const std::string& dataDir, std::ostream& out,
                 std::ostream& err) {
    if (command.dumpStats)
        return DumpStatistics(dataDir, out, err);
    std::string error;
    if (!PrepareDataDirectory(dataDir, error)) {
        err << "brivo serve: " << error << "\n";
        return 1;
    }
    // Declared before the server, so it is destroyed after it: the note callback holds a reference
    // to this lock.
    std::mutex errLock;
    ServicesServerOptions options;
    options.port = command.port;
    options.settingsFile = command.settings.empty() ? DefaultSettingsFile() : command.settings;
    options.dataDir = dataDir;
    options.fault = command.fault;
    if (!AdServerSettings::Load(command.ads.empty() ? DefaultAdsFile() : command.ads, options.ads, error)) {
        err << "brivo serve: ads " << error << "\n";
        return 1;
    }
    options.logRequests = true;
    options.note = [&err, &errLock](const std::string& line) {
        std::lock_guard lock(errLock);
        err << line << "\n" << std::flush;
    };
    ServicesServer server(options);
    // Cleared before the handlers are installed: a flag left from an earlier run would end the
    // loop at once, and clearing it later could lose a signal.
    gServeStop = 0;
    std::signal(SIGINT, OnServeStop);
    std::signal(SIGTERM, OnServeStop);
    if (!server.Start(error)) {
        err << "brivo serve: " << error << "\n";
        return 1;
    }
    // Flushed so that a reader on a pipe gets the port at once.
    out << "listening on 127.0.0.1:" << server.port() << "\n" << std::flush;
    if (command.fault.kind != ServerFault::Kind::None)
        options.note("fault: " + ToString(command.fault));
    while (!gServeStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}

}  // namespace app
