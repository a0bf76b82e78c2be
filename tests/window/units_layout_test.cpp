#include "window/units_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlitane {
namespace {

bool overlap(const placement& a, const placement& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(unitsLayoutTest, controlsStayInsideAndApartAtEverySize) {
    struct size {
        int width;
        int height;
    };
    // Smaller than the minimum is laid out as the minimum (the frame keeps
    // the window from it).
    for (const size client :
         {size{unitsMinimumClientWidth, unitsMinimumClientHeight}, size{724, 481}, size{1900, 1000}, size{100, 100}}) {
        SCOPED_TRACE(std::to_string(client.width) + "x" + std::to_string(client.height));
        const int width = std::max(client.width, unitsMinimumClientWidth);
        const int height = std::max(client.height, unitsMinimumClientHeight);
        std::vector<placement> places;
        for (const unitsControl& control : unitsControls) {
            placement place = placeUnitsControl(control, client.width, client.height);
            // A drop-down list's height is that of its open list.
            if (control.kind == unitsControlKind::dropDown) {
                place.height = unitsRowHeight;
            }
            EXPECT_GE(place.x, unitsMargin) << control.text;
            EXPECT_GE(place.y, unitsMargin) << control.text;
            EXPECT_GT(place.width, 0) << control.text;
            EXPECT_LE(place.x + place.width, width - unitsMargin) << control.text;
            EXPECT_LE(place.y + place.height, height) << control.text;
            for (std::size_t i = 0; i < places.size(); ++i) {
                EXPECT_FALSE(overlap(place, places[i])) << control.text << " and " << unitsControls[i].text;
            }
            places.push_back(place);
        }
        // The list takes what the panel leaves.
        EXPECT_EQ(places[0].height, height - unitsPanelHeight - 2 * unitsMargin);
        EXPECT_EQ(places[0].width, width - 2 * unitsMargin);
    }
}

TEST(unitsLayoutTest, shortcutsAreControlWithTheLetterAlone) {
    EXPECT_EQ(shortcutItem('U', true, false), idUnitsItem);
    EXPECT_EQ(shortcutItem('R', true, false), idRestoreItem);
    EXPECT_EQ(shortcutItem('U', false, false), 0u);
    // AltGr arrives as Ctrl+Alt: a character, no shortcut.
    EXPECT_EQ(shortcutItem('R', true, true), 0u);
    EXPECT_EQ(shortcutItem('Z', true, false), idUndoItem);
    EXPECT_EQ(shortcutItem('Z', false, false), 0u);
    EXPECT_EQ(shortcutItem('Q', true, false), 0u);
    // Windows keeps the low four bits of a system command for itself.
    for (const unsigned item : {idUnitsItem, idRestoreItem, idUndoItem}) {
        EXPECT_EQ(item & 0xF, 0u) << item;
        EXPECT_LT(item, 0xF000u) << item;
    }
}

}  // namespace
}  // namespace vorlitane
