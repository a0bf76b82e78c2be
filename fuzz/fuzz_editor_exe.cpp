// The executable reader and make-editor's data swap, on any bytes as the
// editor .exe: open it, swap in a packed area of other game files, open the
// copy and compare. Besides "no crash": every resource found lies inside the
// file; the copy has the file's length and differs only in the area, the
// version information and the checksum; and a copy that make-editor's check
// accepts carries exactly the files packed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "exe/editor_exe.h"
#include "exe/editor_output.h"
#include "exe/pe_image.h"
#include "fuzz_check.h"
#include "savegame/builtin_files.h"
#include "savegame/data_area.h"

namespace {

using namespace vorlitane;

std::optional<fileRange> resourceRange(const peImage& image, std::uint16_t type, std::uint16_t id,
                                       std::size_t fileSize) {
    const auto found = image.findResource(type, id);
    if (!found || !*found) {
        return std::nullopt;
    }
    const fileRange range = **found;
    fuzzing::require(range.offset <= fileSize && range.size <= fileSize - range.offset,
                     "a resource lies inside the file");
    return range;
}

bool inside(std::size_t at, const std::optional<fileRange>& range) {
    return range && at >= range->offset && at - range->offset < range->size;
}

// Game files unlike any an editor is built with.
std::vector<std::uint8_t> playerArea(std::size_t capacity) {
    static const std::vector<std::uint8_t> equipment(52, 0xA5);
    static const std::vector<std::uint8_t> scenario(34, 0x5A);
    const namedFile files[] = {{"PANZEQUP.EQP", equipment}, {"scenarios/GAME001.SCN", scenario}};
    auto area = packDataArea(files, dataOrigin::gameFiles, capacity);
    return area ? std::move(*area) : std::vector<std::uint8_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto image = peImage::parse(file);
    if (!image) {
        return 0;
    }
    fuzzing::require(image->checksumOffset() + 4 <= size, "the checksum field lies inside the file");
    const auto area = resourceRange(*image, 10, dataAreaResourceId, size);
    const auto version = resourceRange(*image, 16, 1, size);
    static_cast<void>(peChecksum(file, image->checksumOffset()));

    const auto editor = editorExe::open(file);
    if (!editor) {
        return 0;
    }
    fuzzing::require(area && version, "an editor has a data area and version information");
    const std::vector<std::uint8_t> packed = playerArea(editor->areaCapacity());
    if (packed.empty()) {
        return 0;  // too small for any game files
    }
    const std::vector<std::uint8_t> made = editor->withDataArea(packed);
    fuzzing::require(made.size() == size, "the copy has the file's length");
    const std::size_t checksumAt = image->checksumOffset();
    for (std::size_t at = 0; at < size; ++at) {
        if (made[at] != data[at]) {
            fuzzing::require(inside(at, area) || inside(at, version) || (at >= checksumAt && at < checksumAt + 4),
                             "only the area, the version information and the checksum change");
        }
    }

    const auto checked = checkMadeEditor(made, packed);
    const auto reopened = editorExe::open(made);
    if (!checked) {
        return 0;
    }
    fuzzing::require(reopened.ok(), "an accepted copy opens");
    const auto expected = dataAreaFileSet::open(packed);
    fuzzing::require(reopened->files().paths() == expected->paths(), "an accepted copy lists the files packed");
    for (const auto& path : expected->paths()) {
        const auto carried = reopened->files().read(path);
        const auto wanted = expected->read(path);
        fuzzing::require(carried.ok() && std::equal(carried->begin(), carried->end(), wanted->begin(), wanted->end()),
                         "an accepted copy carries each file packed, byte for byte");
    }
    return 0;
}
