#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vorlitane::testing {

// Ends the whole test program with a failure when the scope it guards runs
// past `limit`, saying what it was doing: a read that blocks for ever (a pipe
// without a writer, say) then fails the run instead of hanging it.
class processWatchdog {
public:
    processWatchdog(std::chrono::seconds limit, std::string what);
    ~processWatchdog();
    processWatchdog(const processWatchdog&) = delete;
    processWatchdog& operator=(const processWatchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace vorlitane::testing
