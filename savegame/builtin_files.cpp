#include "savegame/builtin_files.h"

#include <utility>

namespace vorlitane {

namespace {

// Stands in for a damaged area: every read fails with the damage, so the
// program's start-up check reports it instead of serving broken files.
class unreadableFileSet final : public fileSet {
public:
    explicit unreadableFileSet(error failure) : failure_(std::move(failure)) {}
    result<std::span<const std::uint8_t>> read(std::string_view) const override { return failure_; }

private:
    error failure_;
};

}  // namespace

const result<dataAreaFileSet>& builtinDataArea() {
    static const result<dataAreaFileSet> area = dataAreaFileSet::open(builtinDataAreaBytes());
    return area;
}

bool builtinCarriesGameData() {
    const result<dataAreaFileSet>& area = builtinDataArea();
    return area && carriesGameData(*area);
}

const fileSet& builtinFiles() {
    const result<dataAreaFileSet>& area = builtinDataArea();
    if (area) {
        return *area;
    }
    static const unreadableFileSet unreadable(area.err());
    return unreadable;
}

}  // namespace vorlitane
