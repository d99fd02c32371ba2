/*
 * Converts between QColor and a packed 32-bit value with red in the low byte, then green, then
 * blue; the top byte is ignored.
 */
#include "ui/ColorRef.h"

namespace ui {

QColor ToQColor(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

uint32_t ToColorRef(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<uint32_t>(rgb.red()) | (static_cast<uint32_t>(rgb.green()) << 8) |
           (static_cast<uint32_t>(rgb.blue()) << 16);
}

}  // namespace ui
