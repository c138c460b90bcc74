// The message catalogue: every numbered text the error box can show, character for
// character (doubled spaces and spelling included: files and users know them this way).
#include "platform/resource.h"
#include "resources/strings.h"
#include "resources/tables.h"

namespace {

const STRINGENTRY kCatalogue[] = {
    {2, "Unable to allocate memory for new driver!"},
    {3, "Unable to lock memory for DRIVERINFO structure!"},
    {4, "Unable to allocate memory for frequency responses!"},
    {5, "Not a NULL handle.  This driver is not free!!"},
    {6, "All available drivers are taken. Cannot add another!"},
    {7, "No drivers are open. Cannot not remove any!"},
    {20, "Tried to set an invalid driver in focus!"},
    {21, "The selected driver slot is empty!"},
    {40, "Baffle dimensons out of range! Must be within 0.01 and 5.0 meters."},
    {50, "Mic angle out of range! Angle must be betweem 0.0 and 89.99."},
    {51, "Mic distance out of range! Must be between 0.001 and 1000.0 Meters."},
    {52, "Start and End degree error! Both must be between -90 and 90. Start must be less than end. The difference betweem the start and end must be at least 5 deg."},
    {60, "One of the single frequencies is out of range! Must be between 20 Hz and 20kHz."},
    {61, "Starting Frequency out of Range! Must be between 20 Hz and 20000 Hz."},
    {62, "Bandwith out of range! Must be between 1 Hz and 19980 Hz."},
    {63, "All curves already filled!"},
    {64, "End Frequency (Starting Freq. + Bandwidth) Out of Range! Must be lower than 20000 hZ."},
    {65, "Distance out of Range! Must be between 0.001 and 100.0 Meters."},
    {70, "A Cutoff Frequency is out of range. Must be greater 0."},
    {71, "A filter order is out of range. Must be between 1 and 4."},
    {72, "A filter Q setting is out of range. Must be greater than 0.0."},
    {73, "Sensitivity out of range! Must be between 0 and 200 dB."},
    {74, "A driver position is out of range! X, Y and Z must be between -5000 and 5000 mm."},
    {75, "A driver diameter is out of range! Must be between 0 and 5000 mm."},
    {76, "Reference point out of range! X and Y must be between -5000 and 5000 mm."},
    {77, "Phase offset out of range! Must be between -1000000 and 1000000 mm."},
    {78, "On-axis origin out of range! X and Y must be between -5000 and 5000 mm."},
    {100, "Unable to lock destination data handle for frequency response calculation!"},
    {101, "Unable to lock data for freq. response!"},
    {110, "The result of the calculation is not a finite number (infinite or NaN)! No graph was made. Check the drivers' sensitivities, positions, diameters and measured responses."},
    {111, "The graph holds a value that is not a finite number (infinite or NaN)! It was not written."},
    {200, "Unable to lock data to be graphed!"},
    {201, "Not a NULL handle. GRAPHINFO handle is not free.  Unable to create new graph!!!"},
    {202, "Unable to allocate memory for new new graph!! -> GRAPHINFO"},
    {203, "Unable to lock memory for new graph!! -> GRAPHINFO"},
    {204, "Unable to allocate memory for new graph -> GRAPH DATASET !!"},
    {205, "No drivers are ON!! At least one driver must be on in order to do calculations and graph."},
    {220, "WARNING!! I Just tried to move an empty overlay info slot! This might mean that you have already saved the current graph as an overlay."},
    {221, "WARNING!! I just tried to move a GRAPHINFO handle into an occupied destination!!!!"},
    {222, "No more in memory overlay space left!! Delete an overlay in order to make room."},
    {223, "The selected graph is empty!"},
    {400, "Unable to get handle to printer device context!"},
    {401, "Unable to write the printed page! Nothing was printed, and a file printed to before is kept as it was (is the disk full?)."},
    {402, "Unable to write the picture file! A file of that name from before is kept as it was (is the disk full?)."},
    {500, "Unable to open file!!!"},
    {501, "Bad file format!!"},
    {502, "Start Freq. out of range!! Must be between 20Hz and 20kHz and must be less than End freq."},
    {503, "End Freq out of range!! Start Freq. and End Freq. must be between 20 Hz and 20kHz."},
    {504, "Unable to allocate tempory storage for response import! Try freeing some memory."},
    {505, "Unable to lock temporary storage for response import! Try freeing some memory."},
    {506, "This file is not in the right format! The file must have two lines of header information followed by resonse data in the form:  Hz,dB,Degrees"},
    {507, "Writing the file failed! The file it was to replace is as it was."},
    {508, "This project holds more than 10 overlays! A project can hold at most 10."},
    {509, "The measured response rises more than 120 dB above its level in the normalisation band! It was not loaded."},
    {600, "Unable to load printer driver."},
};

}  // namespace

const RESOURCETABLE g_StringResources = {
    nullptr, 0, nullptr, 0, nullptr, 0,
    kCatalogue, static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]),
    nullptr, 0, nullptr, 0};
