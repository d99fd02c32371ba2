/*
 * Checks conversion between QColor and packed colour values that hold red in the lowest byte,
 * green next and blue in the third byte. The high byte is ignored when reading and comes back as
 * zero, and alpha is dropped.
 */
#include "ui/ColorRef.h"

#include <gtest/gtest.h>

TEST(ColorRef, RedIsTheLowestByteAndTheHighByteIsNotAColour) {
    struct Row {
        const char* name;
        uint32_t colorRef;
        QColor color;
    };
    const Row rows[] = {
        {"red", 0x000000FF, QColor(255, 0, 0)},
        {"green", 0x0000FF00, QColor(0, 255, 0)},
        {"blue", 0x00FF0000, QColor(0, 0, 255)},
        {"mixed", 0x00123456, QColor(0x56, 0x34, 0x12)},
        {"high byte ignored", 0xAB123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ui::ToQColor(row.colorRef), row.color) << row.name;
        // The round trip matches the packed value only after its high byte is masked off.
        EXPECT_EQ(ui::ToColorRef(row.color), row.colorRef & 0x00FFFFFF) << row.name;
    }
}

TEST(ColorRef, AlphaAndColourModelAreDropped) {
    EXPECT_EQ(ui::ToColorRef(QColor(1, 2, 3, 4)), 0x00030201u);
    // An HSV colour is converted through RGB. Hue 0 at full saturation and value is pure red, 0xFF
    // in the low byte.
    EXPECT_EQ(ui::ToColorRef(QColor::fromHsv(0, 255, 255)), 0x000000FFu);
    // A converted colour is always fully opaque.
    EXPECT_EQ(ui::ToQColor(0x00030201).alpha(), 255);
}
