/*
 * Turns the text of --units into sorted slot numbers without repeats. parseUnitList cuts the text
 * at commas, has parseSmallNumber read both ends of each part, and expands the range only after
 * its bounds are checked. The first bad part ends the parse with an error, so a partial list is
 * never returned.
 */
#include "cli/unit_list.h"

#include <algorithm>
#include <string>

#include "savegame/save_layout.h"

namespace vorlitane {

bool parseSmallNumber(std::string_view text, std::int64_t& number) {
    // Nine digits cannot overflow, and a value past any limit still reads as
    // a number, so that its message can name the accepted range.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return true;
}

result<std::vector<std::int64_t>> parseUnitList(std::string_view text) {
    std::vector<std::int64_t> slots;
    std::size_t start = 0;
    while (true) {
        // Without a further comma the part runs to the end. An empty text or a trailing comma
        // gives an empty part, which parseSmallNumber refuses.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        const std::size_t dash = part.find('-');
        std::int64_t first = 0;
        std::int64_t last = 0;
        // A lone number is read into both ends, so 3 becomes the range 3 to 3. In 1-2-3 the second
        // end would be 2-3, which is refused for its dash.
        const bool read = dash == std::string_view::npos ? parseSmallNumber(part, first) && parseSmallNumber(part, last)
                                                         : parseSmallNumber(part.substr(0, dash), first) &&
                                                               parseSmallNumber(part.substr(dash + 1), last);
        if (!read) {
            return error("--units: '" + std::string(part) + "' is no slot or range of slots, as in 1,3,81-84");
        }
        if (first < 1 || last > layout::slotCount || first > last) {
            return error("--units: '" + std::string(part) + "': slots are 1 to " + std::to_string(layout::slotCount) +
                         ", ranges ascending");
        }
        for (std::int64_t slot = first; slot <= last; ++slot) {
            slots.push_back(slot);
        }
        if (comma == text.size()) {
            break;
        }
        start = comma + 1;
    }
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

}  // namespace vorlitane
