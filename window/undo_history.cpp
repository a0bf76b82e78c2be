/*
 * Keeps a stack of whole-file snapshots for each save path, in which every step starts from the
 * bytes the step before it left. record upholds that chain by clearing the stack when it breaks.
 */
#include "window/undo_history.h"

#include <utility>

namespace vorlitane {

void undoHistory::record(const std::string& savePath, std::vector<std::uint8_t> before,
                         std::vector<std::uint8_t> after) {
    std::vector<editStep>& saved = steps_[savePath];
    // After A to B, a write from B to C is added; one from X to C drops A to B first.
    if (!saved.empty() && saved.back().after != before) {
        saved.clear();
    }
    saved.push_back({std::move(before), std::move(after)});
}

// The pointer reaches into the stack, so record, dropLatest or forget on the same path makes it
// stale.
const editStep* undoHistory::latest(const std::string& savePath) const {
    const auto found = steps_.find(savePath);
    return found == steps_.end() || found->second.empty() ? nullptr : &found->second.back();
}

void undoHistory::dropLatest(const std::string& savePath) {
    const auto found = steps_.find(savePath);
    if (found != steps_.end() && !found->second.empty()) {
        found->second.pop_back();
    }
}

void undoHistory::forget(const std::string& savePath) { steps_.erase(savePath); }

std::size_t undoHistory::steps(const std::string& savePath) const {
    const auto found = steps_.find(savePath);
    return found == steps_.end() ? 0 : found->second.size();
}

}  // namespace vorlitane
