// The statistics service's records in SQLite (services.db): players known by title and device id, their
// session tickets, and the latest value of each named statistic with its update count. Every call is one
// transaction, statements take their values as bound parameters, and calls from the server's worker
// threads are serialised.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app {

class StatisticsDatabase {
  public:
    struct Login {
        std::string titleId;
        std::string deviceId;
        std::string deviceModel;
        std::string os;
        bool createAccount = false;
    };
    // An answer for the client: an HTTP status, and either the result or an error text.
    struct Answer {
        int status = 200;
        std::string error;
        std::string playerId;
        std::string sessionTicket;
        bool newlyCreated = false;
        int updated = 0;
    };

    StatisticsDatabase();
    ~StatisticsDatabase();
    StatisticsDatabase(const StatisticsDatabase&) = delete;
    StatisticsDatabase& operator=(const StatisticsDatabase&) = delete;

    // Creates the file and its tables when needed; an empty path keeps everything in memory. readOnly opens
    // an existing file only.
    bool Open(const std::string& path, bool readOnly, std::string& error);

    // Finds the player of this title and device (making one when createAccount is set) and gives a new
    // session ticket.
    Answer LogIn(const Login& login);
    // Stores each value as the statistic's latest, for the player of the session ticket.
    Answer Update(const std::string& sessionTicket,
                  const std::vector<std::pair<std::string, int>>& statistics);

    // One JSON line a player, in the order they were first seen: title, device, model, os, logins, created,
    // lastLogin, updates and statistics (name -> latest value).
    bool Dump(std::ostream& out, std::string& error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
