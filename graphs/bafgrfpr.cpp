// Graph procedures and the palette of the graph slots.
#include "include/baffle.h"
#include "platform/windows.h"

COLORREF SelectColor(UINT n) {
    // One colour per graph slot; the slots past 5 share a light grey.
    switch (n) {
        case 0:
            return RGB(0, 255, 0);
        case 1:
            return RGB(0, 200, 200);
        case 2:
            return RGB(194, 194, 0);
        case 3:
            return RGB(100, 200, 60);
        case 4:
            return RGB(194, 0, 194);
        case 5:
            return RGB(0, 0, 200);
        default:
            return RGB(200, 200, 200);
    }
}
