/*
 * Runs a thread that waits for the destructor's signal and, if `limit` passes first, ends the
 * process.
 */
#include "support/process_watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vorlitane::testing {

processWatchdog::processWatchdog(std::chrono::seconds limit, std::string what) {
    thread_ = std::thread([this, limit, what = std::move(what)] {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups and a signal sent before the wait began.
        if (disarmed_.wait_for(lock, limit, [this] { return done_; })) {
            return;
        }
        std::fprintf(stderr, "\nWATCHDOG: still %s after %lld s; ending the test program\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        // Exits without running destructors, which could block on the stuck work.
        std::_Exit(3);
    });
}

processWatchdog::~processWatchdog() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    disarmed_.notify_all();
    thread_.join();
}

}  // namespace vorlitane::testing
