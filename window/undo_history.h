#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The edits written in this session, per save, so that the last of them can
// be taken back one at a time. Held in memory only: the editor leaves nothing
// on disk for it, and a new start begins with none.
namespace vorlitane {

// One write of a save: its bytes before and after.
struct editStep {
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

class undoHistory {
public:
    // Records a write of the save at `savePath` (the file written, links
    // followed). A write that did not start from what the last recorded one
    // left means something else wrote the save in between: the older steps
    // could only be undone over that, so they are forgotten.
    void record(const std::string& savePath, std::vector<std::uint8_t> before, std::vector<std::uint8_t> after);

    // The latest recorded write of `savePath`; nullptr when there is none.
    const editStep* latest(const std::string& savePath) const;

    // After the latest write was undone.
    void dropLatest(const std::string& savePath);

    // After the save was found changed by something else.
    void forget(const std::string& savePath);

    std::size_t steps(const std::string& savePath) const;

private:
    std::map<std::string, std::vector<editStep>> steps_;
};

}  // namespace vorlitane
