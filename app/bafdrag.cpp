// Baffle layout window: the baffle and its drivers to scale, the microphone cross, dragging.
#include "include/baffle.h"
#include "platform/windows.h"

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
// The baffle point, metres, for which the last graph was drawn; the cross starts at the
// bottom-left corner of the baffle.
float MicX = 0.0f;
float MicY = 0.0f;

}  // namespace

ERR SetMicPosOnBaffle(float x, float y) {
    // Nothing is redrawn here: the cross moves at the window's next redraw.
    MicX = x;
    MicY = y;
    return 0;
}

POSITION GetMicPosOnBaffle() {
    POSITION Pos{};
    Pos.fX = MicX;
    Pos.fY = MicY;
    return Pos;
}
