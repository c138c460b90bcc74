// The program's result codes, each with its name and, where the error box shows it, its text.
// One list yields both the constants below and the message catalogue (resources/strings.cpp).
// Numbers and texts never change: files, users and the catalogue know them this way (doubled
// spaces and spelling included).
//
// QV_SILENT is a result that is never shown: the caller stops and shows nothing. Several
// silent results share the value 1, which callers test for; they are named apart so each
// return says why it stopped. QV_MESSAGE is a numbered text of the catalogue; no two share
// a number, and none uses a silent result's.
#pragma once

#include <cstdint>

// 0 success, a silent result, or a message number of the catalogue.
typedef uint16_t ERR;

// The list takes two macro names and applies one of them to each row, so the includer decides what
// a row becomes: a constant here, a table entry in strings.cpp. A new message needs just one new
// row, and both expansions pick it up. Each row but the last ends in a backslash, and the notes
// must stay in the slash-star form: lines are joined before comments are removed, so a
// double-slash note would swallow every row after it. The compiler does not report two messages
// with one number, so check the neighbours before adding a row.
#define QV_MESSAGES(QV_SILENT, QV_MESSAGE) \
    QV_SILENT(ERR_CANCELLED, 1)  /* the user cancelled a dialog */ \
    QV_SILENT(ERR_SHOWN, 1)      /* why it stopped was already shown */ \
    QV_SILENT(ERR_NOUNDO, 1)     /* nothing to undo */ \
    QV_SILENT(ERR_NOTHINGTODO, 1) /* not its own item: nothing done */ \
    QV_MESSAGE(ERR_DRIVERALLOC, 2, "Unable to allocate memory for new driver!") \
    QV_MESSAGE(ERR_DRIVERLOCK, 3, "Unable to lock memory for DRIVERINFO structure!") \
    QV_MESSAGE(ERR_RESPALLOC, 4, "Unable to allocate memory for frequency responses!") \
    QV_MESSAGE(ERR_DRIVERNOTFREE, 5, "Not a NULL handle.  This driver is not free!!") \
    QV_MESSAGE(ERR_DRIVERSFULL, 6, "All available drivers are taken. Cannot add another!") \
    QV_MESSAGE(ERR_NODRIVERSOPEN, 7, "No drivers are open. Cannot not remove any!") \
    QV_MESSAGE(ERR_BADFOCUSDRIVER, 20, "Tried to set an invalid driver in focus!") \
    QV_MESSAGE(ERR_EMPTYDRIVERSLOT, 21, "The selected driver slot is empty!") \
    QV_MESSAGE(ERR_BAFFLESIZE, 40, "Baffle dimensons out of range! Must be within 0.01 and 5.0 meters.") \
    QV_MESSAGE(ERR_CABINETDEPTH, 41, "Cabinet depth out of range! Must be between 0 and 5000 mm (0 is a thin baffle plate).") \
    QV_MESSAGE(ERR_MICANGLE, 50, "Mic angle out of range! Angle must be betweem 0.0 and 89.99.") \
    QV_MESSAGE(ERR_MICDISTANCE, 51, "Mic distance out of range! Must be between 0.001 and 1000.0 Meters.") \
    QV_MESSAGE(ERR_SWEEPDEGREES, 52, "Start and End degree error! Both must be between -90 and 90. Start must be less than end. The difference betweem the start and end must be at least 5 deg.") \
    QV_MESSAGE(ERR_SINGLEFREQ, 60, "One of the single frequencies is out of range! Must be between 20 Hz and 20kHz.") \
    QV_MESSAGE(ERR_STARTFREQ, 61, "Starting Frequency out of Range! Must be between 20 Hz and 20000 Hz.") \
    QV_MESSAGE(ERR_BANDWIDTH, 62, "Bandwith out of range! Must be between 1 Hz and 19980 Hz.") \
    QV_MESSAGE(ERR_CURVESFULL, 63, "All curves already filled!") \
    QV_MESSAGE(ERR_ENDFREQ, 64, "End Frequency (Starting Freq. + Bandwidth) Out of Range! Must be lower than 20000 hZ.") \
    QV_MESSAGE(ERR_DISTANCE, 65, "Distance out of Range! Must be between 0.001 and 100.0 Meters.") \
    QV_MESSAGE(ERR_CUTOFFFREQ, 70, "A Cutoff Frequency is out of range. Must be greater 0.") \
    QV_MESSAGE(ERR_FILTERORDER, 71, "A filter order is out of range. Must be between 1 and 4.") \
    QV_MESSAGE(ERR_FILTERQ, 72, "A filter Q setting is out of range. Must be greater than 0.0.") \
    QV_MESSAGE(ERR_SENSITIVITY, 73, "Sensitivity out of range! Must be between 0 and 200 dB.") \
    QV_MESSAGE(ERR_DRIVERPOS, 74, "A driver position is out of range! X, Y and Z must be between -5000 and 5000 mm.") \
    QV_MESSAGE(ERR_DRIVERDIAM, 75, "A driver diameter is out of range! Must be between 0 and 5000 mm.") \
    QV_MESSAGE(ERR_REFPOINT, 76, "Reference point out of range! X and Y must be between -5000 and 5000 mm.") \
    QV_MESSAGE(ERR_PHASEOFFSET, 77, "Phase offset out of range! Must be between -1000000 and 1000000 mm.") \
    QV_MESSAGE(ERR_ONAXISORIGIN, 78, "On-axis origin out of range! X and Y must be between -5000 and 5000 mm.") \
    QV_MESSAGE(ERR_CALCDESTLOCK, 100, "Unable to lock destination data handle for frequency response calculation!") \
    QV_MESSAGE(ERR_RESPLOCK, 101, "Unable to lock data for freq. response!") \
    QV_MESSAGE(ERR_CALCNOTFINITE, 110, "The result of the calculation is not a finite number (infinite or NaN)! No graph was made. Check the drivers' sensitivities, positions, diameters and measured responses.") \
    QV_MESSAGE(ERR_GRAPHNOTFINITE, 111, "The graph holds a value that is not a finite number (infinite or NaN)! It was not written.") \
    QV_MESSAGE(ERR_MICINSIDEBOX, 112, "A measuring point lies inside the cabinet! With edge diffraction on, the microphone must be outside the closed box. No graph was made.") \
    QV_MESSAGE(ERR_DRIVEROFFBAFFLE, 113, "A driver that is on lies outside the baffle! With edge diffraction on, each driver's centre must lie on the baffle (X within its width, Y within its height, Z 0). No graph was made.") \
    QV_MESSAGE(ERR_RECENTPROJECTGONE, 114, "This project file no longer exists! It has been taken off the list of recent projects.") \
    QV_MESSAGE(ERR_GRAPHDATALOCK, 200, "Unable to lock data to be graphed!") \
    QV_MESSAGE(ERR_GRAPHNOTFREE, 201, "Not a NULL handle. GRAPHINFO handle is not free.  Unable to create new graph!!!") \
    QV_MESSAGE(ERR_GRAPHALLOC, 202, "Unable to allocate memory for new new graph!! -> GRAPHINFO") \
    QV_MESSAGE(ERR_GRAPHLOCK, 203, "Unable to lock memory for new graph!! -> GRAPHINFO") \
    QV_MESSAGE(ERR_DATASETALLOC, 204, "Unable to allocate memory for new graph -> GRAPH DATASET !!") \
    QV_MESSAGE(ERR_NODRIVERSON, 205, "No drivers are ON!! At least one driver must be on in order to do calculations and graph.") \
    QV_MESSAGE(ERR_OLAYSLOTEMPTY, 220, "WARNING!! I Just tried to move an empty overlay info slot! This might mean that you have already saved the current graph as an overlay.") \
    QV_MESSAGE(ERR_OLAYSLOTTAKEN, 221, "WARNING!! I just tried to move a GRAPHINFO handle into an occupied destination!!!!") \
    QV_MESSAGE(ERR_OLAYSFULL, 222, "No more in memory overlay space left!! Delete an overlay in order to make room.") \
    QV_MESSAGE(ERR_EMPTYGRAPH, 223, "The selected graph is empty!") \
    QV_MESSAGE(ERR_PRINTERDC, 400, "Unable to get handle to printer device context!") \
    QV_MESSAGE(ERR_PRINTWRITE, 401, "Unable to write the printed page! Nothing was printed, and a file printed to before is kept as it was (is the disk full?).") \
    QV_MESSAGE(ERR_PICTUREWRITE, 402, "Unable to write the picture file! A file of that name from before is kept as it was (is the disk full?).") \
    QV_MESSAGE(ERR_FILEOPEN, 500, "Unable to open file!!!") \
    QV_MESSAGE(ERR_FILEFORMAT, 501, "Bad file format!!") \
    QV_MESSAGE(ERR_RESPSTARTFREQ, 502, "Start Freq. out of range!! Must be between 20Hz and 20kHz and must be less than End freq.") \
    QV_MESSAGE(ERR_RESPENDFREQ, 503, "End Freq out of range!! Start Freq. and End Freq. must be between 20 Hz and 20kHz.") \
    QV_MESSAGE(ERR_IMPORTALLOC, 504, "Unable to allocate tempory storage for response import! Try freeing some memory.") \
    QV_MESSAGE(ERR_IMPORTLOCK, 505, "Unable to lock temporary storage for response import! Try freeing some memory.") \
    QV_MESSAGE(ERR_RESPFORMAT, 506, "This file is not in the right format! The file must have two lines of header information followed by resonse data in the form:  Hz,dB,Degrees") \
    QV_MESSAGE(ERR_FILEWRITE, 507, "Writing the file failed! The file it was to replace is as it was.") \
    QV_MESSAGE(ERR_TOOMANYOLAYS, 508, "This project holds more than 10 overlays! A project can hold at most 10.") \
    QV_MESSAGE(ERR_RESPTOOLOUD, 509, "The measured response rises more than 120 dB above its level in the normalisation band! It was not loaded.") \
    QV_MESSAGE(ERR_PRINTERDRIVER, 600, "Unable to load printer driver.")

// Turns a silent row into a constant, so ERR_CANCELLED, 1 becomes an ERR named ERR_CANCELLED with
// the value 1. The semicolon belongs to the macro because the list puts nothing between its rows.
// Being inline, the constant can be defined in a header that many sources include and still be one
// object in the program. The four silent names compare equal at run time: a test for ERR_NOUNDO is
// also true for ERR_CANCELLED, and a switch that has a case for both does not compile. Only the
// source text tells them apart.
#define QV_DEFINE_SILENT(Name, Number) inline constexpr ERR Name = Number;
// Takes the text as a third argument, because the list passes three, and drops it: ERR_DRIVERALLOC
// becomes the plain number 2, and the wording enters the program only where the catalogue is
// built. Code that returns an ERR therefore carries just the number, and the text is looked up by
// that number when it has to be shown. ERR is 16 bits wide, so a number has to stay at or below
// 65535; the highest in the list is 600. Zero must stay unused, since it means success.
#define QV_DEFINE_MESSAGE(Name, Number, Text) inline constexpr ERR Name = Number;
// Expands the whole list at namespace scope, giving one constant for each row in the order of the
// list. Both helper macros have to be defined by this point, not at the point where the list
// itself is defined, since the list only receives their names as arguments. They are undefined
// straight afterwards so that they do not leak into the sources that include this header.
// QV_MESSAGES itself has to remain defined: strings.cpp expands it a second time with its own pair
// of macros, one yielding nothing for a silent row and the other yielding a number and text pair.
QV_MESSAGES(QV_DEFINE_SILENT, QV_DEFINE_MESSAGE)
#undef QV_DEFINE_SILENT
#undef QV_DEFINE_MESSAGE
