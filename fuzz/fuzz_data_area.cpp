// The data area a program or a made editor carries, read as the untrusted
// bytes it is: whatever the bytes, opening them must not crash, and an area
// that opens must serve only bytes from inside itself.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "savegame/data_area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlitane;
    const std::span<const std::uint8_t> area(data, size);
    const auto opened = dataAreaFileSet::open(area);
    if (!opened) {
        return 0;
    }
    for (const auto& path : opened->paths()) {
        const auto file = opened->read(path);
        fuzzing::require(file.ok(), "every listed path can be read");
        fuzzing::require(file->empty() || (file->data() >= data && file->data() + file->size() <= data + size),
                         "a file lies inside the area");
    }
    return 0;
}
