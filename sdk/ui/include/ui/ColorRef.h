#pragma once
// The system's colour value: 32 bits with red in byte 0, green in byte 1 and blue in byte 2;
// byte 3 is not part of the colour.

#include <QColor>
#include <cstdint>

namespace ui {

// The colour of a colour value; opaque, byte 3 ignored.
QColor ToQColor(uint32_t colorRef);

// The colour value of a colour: its red, green and blue at 8 bits; alpha is dropped.
uint32_t ToColorRef(const QColor& color);

}  // namespace ui
