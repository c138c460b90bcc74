// Dialog templates of the program: controls with their ids, kinds, texts, positions and sizes
// in dialog units (a unit is two pixels on both axes with the "System" 10 font).
#include <iterator>

#include "platform/windows.h"
#include "resources/control_ids.h"
#include "resources/tables.h"

namespace {

// Describes the program's dialogs as constant data in three levels. Each item table lists one
// dialog's controls, kDialogs pairs each item table with the dialog's name, style, place, caption
// and font, and g_DialogResources exposes kDialogs to the rest of the program. Nothing here runs
// or handles input: fields start empty or with placeholder text, and code that knows a control's
// id must fill and read them. Ids need to be unique only inside one dialog, so three setups share
// the preset ids. Controls given kNoId share one number, so none of them can be picked out by id.
constexpr UINT kNoId = 0xFFFF;  // labels, frames and icons
// Added to the controls a user can reach with the Tab key, which visits them in table order, so
// moving a line in an item table also changes the keyboard order. The read-only fields, such as
// the polar end frequency and the response file titles, leave it out and are skipped. Radio
// buttons carry it one by one and use BS_RADIOBUTTON, which doesn't change its own mark when
// clicked: the dialog's code has to set the chosen button and clear its neighbours. The check
// boxes use BS_AUTOCHECKBOX and toggle by themselves.
constexpr DWORD kTab = WS_TABSTOP;

// Import Response: the band over which a measured response is normalised.
const DLGITEMTEMPLATE kImportRespItems[] = {
    {"BUTTON", "Normalize - Average Over: ", kNoId, BS_GROUPBOX, 4, 4, 112, 48},
    {"STATIC", "Start Freq:", kNoId, SS_LEFT, 10, 18, 42, 8},
    {"EDIT", "", IDC_RESPSTARTFREQ, WS_BORDER | ES_AUTOHSCROLL | kTab, 56, 16, 52, 12},
    {"STATIC", "End Freq:", kNoId, SS_LEFT, 10, 34, 42, 8},
    {"EDIT", "", IDC_RESPENDFREQ, WS_BORDER | ES_AUTOHSCROLL | kTab, 56, 32, 52, 12},
    {"BUTTON", "OK", IDC_RESPOK, BS_DEFPUSHBUTTON | kTab, 124, 8, 32, 14},
    {"BUTTON", "Cancel", IDC_RESPCANCEL, BS_PUSHBUTTON | kTab, 124, 26, 32, 14},
    {"STATIC", "AcMainWndIcon", kNoId, SS_ICON, 130, 44, 16, 16},
};

// Baffle Setup: height and width in millimetres; below them, edge diffraction and the depth of
// the cabinet behind the baffle.
const DLGITEMTEMPLATE kBaffleSetupItems[] = {
    {"BUTTON", "Baffle Dimensions", kNoId, BS_GROUPBOX, 6, 4, 116, 50},
    {"STATIC", "Height in ", kNoId, SS_LEFT, 14, 20, 36, 8},
    {"STATIC", "Units", IDC_HEIGHTUNITS, SS_LEFT, 50, 20, 22, 8},
    {"EDIT", "", IDC_BAFFLEHEIGHT, WS_BORDER | ES_AUTOHSCROLL | kTab, 74, 18, 40, 12},
    {"STATIC", "Width  in ", kNoId, SS_LEFT, 14, 36, 36, 8},
    {"STATIC", "Units", IDC_WIDTHUNITS, SS_LEFT, 50, 36, 22, 8},
    {"EDIT", "", IDC_BAFFLEWIDTH, WS_BORDER | ES_AUTOHSCROLL | kTab, 74, 34, 40, 12},
    {"BUTTON", "Baffle Edges", kNoId, BS_GROUPBOX, 6, 58, 116, 54},
    {"BUTTON", "Edge Diffraction", IDC_EDGEDIFFRACTION, BS_AUTOCHECKBOX | kTab, 14, 70, 100, 10},
    {"STATIC", "Cabinet Depth", kNoId, SS_LEFT, 14, 88, 56, 8},
    {"EDIT", "", IDC_CABINETDEPTH, WS_BORDER | ES_AUTOHSCROLL | kTab, 74, 86, 32, 12},
    {"STATIC", "Units", IDC_DEPTHUNITS, SS_LEFT, 108, 88, 12, 8},
    {"STATIC", "(0 is a thin plate)", kNoId, SS_LEFT, 14, 100, 100, 8},
    {"STATIC", "AcMainWndIcon", kNoId, SS_ICON, 140, 14, 16, 16},
    {"BUTTON", "OK", IDC_BAFFLEOK, BS_DEFPUSHBUTTON | kTab, 82, 118, 40, 14},
    {"BUTTON", "Cancel", IDC_BAFFLECANCEL, BS_PUSHBUTTON | kTab, 128, 118, 40, 14},
};

// Frequency and Phase Setup: the preset shown, its measuring point on the left, its reference
// point, phase offset and spatial averaging on the right.
const DLGITEMTEMPLATE kFreqRespSetupItems[] = {
    {"BUTTON", "Current Microphone #", kNoId, BS_GROUPBOX, 6, 4, 134, 28},
    {"BUTTON", "1", IDC_PRESET1, BS_RADIOBUTTON | kTab, 14, 16, 18, 10},
    {"BUTTON", "2", IDC_PRESET1 + 1, BS_RADIOBUTTON | kTab, 34, 16, 18, 10},
    {"BUTTON", "3", IDC_PRESET1 + 2, BS_RADIOBUTTON | kTab, 54, 16, 18, 10},
    {"BUTTON", "4", IDC_PRESET1 + 3, BS_RADIOBUTTON | kTab, 74, 16, 18, 10},
    {"BUTTON", "5", IDC_PRESET1 + 4, BS_RADIOBUTTON | kTab, 94, 16, 18, 10},
    {"BUTTON", "6", IDC_PRESET6, BS_RADIOBUTTON | kTab, 114, 16, 18, 10},
    {"STATIC", "Name:", kNoId, SS_LEFT, 10, 42, 60, 8},
    {"EDIT", "", IDC_MICNAME, WS_BORDER | ES_AUTOHSCROLL | kTab, 76, 40, 50, 12},
    {"STATIC", "Horizontal Angle:", kNoId, SS_LEFT, 10, 58, 64, 8},
    {"EDIT", "", IDC_HORZANGLE, WS_BORDER | ES_AUTOHSCROLL | kTab, 76, 56, 40, 12},
    {"STATIC", "Vertical Angle:", kNoId, SS_LEFT, 10, 74, 64, 8},
    {"EDIT", "", IDC_VERTANGLE, WS_BORDER | ES_AUTOHSCROLL | kTab, 76, 72, 40, 12},
    {"STATIC", "Distance from baffle when ", kNoId, SS_LEFT, 10, 90, 130, 8},
    {"STATIC", "on axis. (0 deg. horz. , 0 deg. vert.)", kNoId, SS_LEFT, 10, 99, 136, 8},
    {"EDIT", "", IDC_MICDISTANCE, WS_BORDER | ES_AUTOHSCROLL | kTab, 76, 110, 40, 12},
    {"STATIC", "Units", IDC_DISTANCEUNITS, SS_LEFT, 120, 112, 28, 8},
    {"BUTTON", "Relative To", kNoId, BS_GROUPBOX, 152, 4, 132, 28},
    {"STATIC", "X:", kNoId, SS_LEFT, 160, 18, 10, 8},
    {"EDIT", "", IDC_RELATIVEX, WS_BORDER | ES_AUTOHSCROLL | kTab, 172, 16, 36, 12},
    {"STATIC", "Y:", kNoId, SS_LEFT, 214, 18, 10, 8},
    {"EDIT", "", IDC_RELATIVEY, WS_BORDER | ES_AUTOHSCROLL | kTab, 226, 16, 36, 12},
    {"STATIC", "Units", IDC_RELATIVEUNITS, SS_LEFT, 266, 18, 16, 8},
    {"BUTTON", "Phase Time Correction", kNoId, BS_GROUPBOX, 152, 36, 132, 28},
    {"STATIC", "Offset in mm:", kNoId, SS_LEFT, 160, 50, 60, 8},
    {"EDIT", "", IDC_PHASEOFFSET, WS_BORDER | ES_AUTOHSCROLL | kTab, 226, 48, 36, 12},
    {"BUTTON", "", kNoId, BS_GROUPBOX, 152, 66, 132, 62},
    {"BUTTON", "Use Spatial Averaging", IDC_SPATIALAVG, BS_AUTOCHECKBOX | kTab, 160, 74, 110, 10},
    {"BUTTON", "Horizontal", IDC_SWEEPHORZ, BS_RADIOBUTTON | kTab, 160, 87, 56, 10},
    {"BUTTON", "Vertical", IDC_SWEEPVERT, BS_RADIOBUTTON | kTab, 220, 87, 56, 10},
    {"STATIC", "Sweep Range (min 5 deg.):", kNoId, SS_LEFT, 160, 101, 120, 8},
    {"STATIC", "Start:", kNoId, SS_LEFT, 160, 114, 24, 8},
    {"EDIT", "", IDC_SWEEPSTART, WS_BORDER | ES_AUTOHSCROLL | kTab, 186, 112, 28, 12},
    {"STATIC", "End:", kNoId, SS_LEFT, 222, 114, 20, 8},
    {"EDIT", "", IDC_SWEEPEND, WS_BORDER | ES_AUTOHSCROLL | kTab, 244, 112, 28, 12},
    {"BUTTON", "OK", IDC_MICOK, BS_DEFPUSHBUTTON | kTab, 198, 136, 40, 14},
    {"BUTTON", "Cancel", IDC_MICCANCEL, BS_PUSHBUTTON | kTab, 244, 136, 40, 14},
};

// Polar Directivity Setup: the curves on the left, the averaged bands on the right, the
// microphone sweep below.
const DLGITEMTEMPLATE kPolarSetupItems[] = {
    {"BUTTON", "Frequency Setup", kNoId, BS_GROUPBOX, 6, 4, 144, 114},
    {"STATIC", "# of Curves( max 8 ):", kNoId, SS_LEFT, 12, 18, 84, 8},
    {"EDIT", "", IDC_POLARNUMCURVES, WS_BORDER | ES_AUTOHSCROLL | kTab, 100, 16, 30, 12},
    {"BUTTON", "Use Entered Frequencies", IDC_ENTEREDFREQS, BS_RADIOBUTTON | kTab, 12, 32, 120, 10},
    {"BUTTON", "Use Averages", IDC_AVERAGES, BS_RADIOBUTTON | kTab, 12, 44, 120, 10},
    {"STATIC", "1", kNoId, SS_LEFT, 14, 62, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1, WS_BORDER | ES_AUTOHSCROLL | kTab, 24, 60, 44, 12},
    {"STATIC", "2", kNoId, SS_LEFT, 14, 76, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 1, WS_BORDER | ES_AUTOHSCROLL | kTab, 24, 74, 44, 12},
    {"STATIC", "3", kNoId, SS_LEFT, 14, 90, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 2, WS_BORDER | ES_AUTOHSCROLL | kTab, 24, 88, 44, 12},
    {"STATIC", "4", kNoId, SS_LEFT, 14, 104, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 3, WS_BORDER | ES_AUTOHSCROLL | kTab, 24, 102, 44, 12},
    {"STATIC", "5", kNoId, SS_LEFT, 80, 62, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 4, WS_BORDER | ES_AUTOHSCROLL | kTab, 90, 60, 44, 12},
    {"STATIC", "6", kNoId, SS_LEFT, 80, 76, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 5, WS_BORDER | ES_AUTOHSCROLL | kTab, 90, 74, 44, 12},
    {"STATIC", "7", kNoId, SS_LEFT, 80, 90, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 6, WS_BORDER | ES_AUTOHSCROLL | kTab, 90, 88, 44, 12},
    {"STATIC", "8", kNoId, SS_LEFT, 80, 104, 8, 8},
    {"EDIT", "", IDC_SINGLEFREQ1 + 7, WS_BORDER | ES_AUTOHSCROLL | kTab, 90, 102, 44, 12},
    {"BUTTON", "Averaging", kNoId, BS_GROUPBOX, 156, 4, 148, 114},
    {"STATIC", "Starting Frequency:", kNoId, SS_LEFT, 162, 18, 80, 8},
    {"EDIT", "", IDC_POLARSTARTFREQ, WS_BORDER | ES_AUTOHSCROLL | kTab, 246, 16, 48, 12},
    {"STATIC", "Curve Bandwidth:", kNoId, SS_LEFT, 162, 34, 80, 8},
    {"BUTTON", "12th Octave", IDC_OCT12TH, BS_RADIOBUTTON | kTab, 170, 45, 70, 10},
    {"BUTTON", "3rd Octave", IDC_OCT3RD, BS_RADIOBUTTON | kTab, 170, 57, 70, 10},
    {"BUTTON", "1 Octave", IDC_OCT1, BS_RADIOBUTTON | kTab, 170, 69, 70, 10},
    {"STATIC", "Total Bandwidth:", kNoId, SS_LEFT, 162, 88, 80, 8},
    {"EDIT", "", IDC_POLARBANDWIDTH, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 246, 86, 48, 12},
    {"STATIC", "End Frequency:", kNoId, SS_LEFT, 162, 102, 80, 8},
    {"EDIT", "", IDC_POLARENDFREQ, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 246, 100, 48, 12},
    {"BUTTON", "Mic Sweep Setup", kNoId, BS_GROUPBOX, 6, 122, 298, 62},
    {"BUTTON", "Horizontal", IDC_POLARHORZ, BS_RADIOBUTTON | kTab, 12, 135, 54, 10},
    {"BUTTON", "Vertical", IDC_POLARVERT, BS_RADIOBUTTON | kTab, 70, 135, 54, 10},
    {"STATIC", "Radius in", kNoId, SS_LEFT, 156, 136, 38, 8},
    {"STATIC", "Units", IDC_RADIUSUNITS, SS_LEFT, 190, 136, 30, 8},
    {"EDIT", "", IDC_POLARRADIUS, WS_BORDER | ES_AUTOHSCROLL | kTab, 246, 134, 48, 12},
    {"STATIC", "On-Axis Origin in", kNoId, SS_LEFT, 12, 152, 58, 8},
    {"STATIC", "Units", IDC_POLARORIGINUNITS, SS_LEFT, 70, 152, 16, 8},
    {"STATIC", "X:", kNoId, SS_LEFT, 156, 152, 10, 8},
    {"EDIT", "", IDC_POLARORIGINX, WS_BORDER | ES_AUTOHSCROLL | kTab, 168, 150, 44, 12},
    {"STATIC", "Y:", kNoId, SS_LEFT, 234, 152, 10, 8},
    {"EDIT", "", IDC_POLARORIGINY, WS_BORDER | ES_AUTOHSCROLL | kTab, 246, 150, 48, 12},
    {"BUTTON", "Use Mic Preset", IDC_USEMICPRESET, BS_AUTOCHECKBOX | kTab, 12, 168, 74, 10},
    {"BUTTON", "1", IDC_PRESET1, BS_RADIOBUTTON | kTab, 156, 168, 18, 10},
    {"BUTTON", "2", IDC_PRESET1 + 1, BS_RADIOBUTTON | kTab, 180, 168, 18, 10},
    {"BUTTON", "3", IDC_PRESET1 + 2, BS_RADIOBUTTON | kTab, 204, 168, 18, 10},
    {"BUTTON", "4", IDC_PRESET1 + 3, BS_RADIOBUTTON | kTab, 228, 168, 18, 10},
    {"BUTTON", "5", IDC_PRESET1 + 4, BS_RADIOBUTTON | kTab, 252, 168, 18, 10},
    {"BUTTON", "6", IDC_PRESET6, BS_RADIOBUTTON | kTab, 276, 168, 18, 10},
    {"BUTTON", "OK", IDC_POLAROK, BS_DEFPUSHBUTTON | kTab, 218, 190, 40, 14},
    {"BUTTON", "Cancel", IDC_POLARCANCEL, BS_PUSHBUTTON | kTab, 264, 190, 40, 14},
};

// Directivity Setup: the plane and resolution of the sweep, its radius and origin.
const DLGITEMTEMPLATE kDirSetupItems[] = {
    {"BUTTON", "Direction", kNoId, BS_GROUPBOX, 6, 4, 110, 38},
    {"BUTTON", "Horizontal", IDC_DIRHORZ, BS_RADIOBUTTON | kTab, 12, 22, 50, 10},
    {"BUTTON", "Vertical", IDC_DIRVERT, BS_RADIOBUTTON | kTab, 64, 22, 48, 10},
    {"BUTTON", "Resolution", kNoId, BS_GROUPBOX, 122, 4, 106, 38},
    {"BUTTON", "High Resolution ", IDC_HIGHRES, BS_RADIOBUTTON | kTab, 128, 16, 96, 10},
    {"BUTTON", "Low Resolution ", IDC_LOWRES, BS_RADIOBUTTON | kTab, 128, 28, 96, 10},
    {"BUTTON", "", kNoId, BS_GROUPBOX, 6, 46, 222, 60},
    {"STATIC", "Distance", kNoId, SS_LEFT, 12, 58, 70, 8},
    {"EDIT", "", IDC_DIRDISTANCE, WS_BORDER | ES_AUTOHSCROLL | kTab, 112, 56, 44, 12},
    {"STATIC", "Meters", kNoId, SS_LEFT, 160, 58, 30, 8},
    {"STATIC", "On-Axis Origin in", kNoId, SS_LEFT, 12, 74, 58, 8},
    {"STATIC", "Units", IDC_DIRORIGINUNITS, SS_LEFT, 70, 74, 16, 8},
    {"STATIC", "X:", kNoId, SS_LEFT, 100, 74, 10, 8},
    {"EDIT", "", IDC_DIRORIGINX, WS_BORDER | ES_AUTOHSCROLL | kTab, 112, 72, 44, 12},
    {"STATIC", "Y:", kNoId, SS_LEFT, 164, 74, 10, 8},
    {"EDIT", "", IDC_DIRORIGINY, WS_BORDER | ES_AUTOHSCROLL | kTab, 176, 72, 44, 12},
    {"BUTTON", "Use Mic Preset", IDC_USEMICPRESET, BS_AUTOCHECKBOX | kTab, 12, 90, 74, 10},
    {"BUTTON", "1", IDC_PRESET1, BS_RADIOBUTTON | kTab, 88, 90, 18, 10},
    {"BUTTON", "2", IDC_PRESET1 + 1, BS_RADIOBUTTON | kTab, 110, 90, 18, 10},
    {"BUTTON", "3", IDC_PRESET1 + 2, BS_RADIOBUTTON | kTab, 132, 90, 18, 10},
    {"BUTTON", "4", IDC_PRESET1 + 3, BS_RADIOBUTTON | kTab, 154, 90, 18, 10},
    {"BUTTON", "5", IDC_PRESET1 + 4, BS_RADIOBUTTON | kTab, 176, 90, 18, 10},
    {"BUTTON", "6", IDC_PRESET6, BS_RADIOBUTTON | kTab, 198, 90, 18, 10},
    {"BUTTON", "OK", IDC_DIROK, BS_DEFPUSHBUTTON | kTab, 142, 112, 40, 14},
    {"BUTTON", "Cancel", IDC_DIRCANCEL, BS_PUSHBUTTON | kTab, 188, 112, 40, 14},
};

// About Quorvel.
const DLGITEMTEMPLATE kAboutItems[] = {
    {"STATIC", "AcMainWndIcon", kNoId, SS_ICON, 12, 10, 16, 16},
    {"STATIC", "Quorvel", kNoId, SS_LEFT, 40, 10, 100, 8},
    {"STATIC", "Release 1.1", kNoId, SS_LEFT, 40, 22, 100, 8},
    {"BUTTON", "OK", IDC_ABOUTOK, BS_DEFPUSHBUTTON | kTab, 58, 40, 40, 14},
};

// Edit Driver: a driver's header fields, its four filter sections in two rows (Driver and
// XOver; high-pass left, low-pass right, each row's measured response at its end), the preview
// buttons and the black band the preview is drawn on (it takes what an enlarged dialog adds).
constexpr DWORD kEdit = WS_BORDER | ES_AUTOHSCROLL | kTab;
// Style of the four filter type lists. CBS_DROPDOWNLIST lets the user pick an entry but not type
// one, so the type is one of the entries in the list. The template carries no entries, so the
// lists stay empty until code adds them. For a drop-down list the height in the template includes
// the opened part: the 37 or 38 units given below are the room for the field and its dropped list
// together, while the closed field takes only a text line. Cutting the height down to that of an
// edit field would leave no room to show the choices.
constexpr DWORD kList = CBS_DROPDOWNLIST | kTab;
// Style of the ordinary buttons of Edit Driver. BS_PUSHBUTTON is zero, so the value equals kTab
// and the name only makes the kind of button readable. OK is written out with BS_DEFPUSHBUTTON
// instead, because a dialog has one default button, the one that Enter presses. The two Unload
// buttons add WS_DISABLED and so start grayed; code has to enable them once there is a response to
// unload.
constexpr DWORD kPush = BS_PUSHBUTTON | kTab;
// Filter controls get their ids as group base plus offset. With DRIVERHIBASE 150 the type list is
// 150, the cutoff 151, the order 152 and the Q 153; Tab follows the lines below instead, so it
// goes 150, 152, 151, 153. "Invert Phase" is XOVERLOBASE + FLAGOFFSET, 124, so it belongs to the
// low-pass group though it stands in the high-pass cell. Neighbouring frames overlap by one unit
// to share a border: the first cell of the Driver row spans 0 to 129 and the next begins at 128.
// Moving a cell means moving its frame and its controls together.
const DLGITEMTEMPLATE kEditDriverItems[] = {
    {"STATIC", "", kNoId, SS_BLACKFRAME, 0, 0, 250, 24},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 45, 0, 98, 24},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 250, 0, 65, 24},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 0, 24, 129, 41},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 128, 24, 129, 41},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 256, 24, 59, 41},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 0, 64, 129, 41},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 128, 64, 129, 41},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 256, 64, 59, 41},
    {"STATIC", "", kNoId, SS_BLACKFRAME, 0, 104, 176, 24},
    {"STATIC", "", IDC_PREVIEWBAND, SS_BLACKRECT, 0, 128, 315, 73},
    // Header: name, position, diameters, sensitivity.
    {"STATIC", "Name", kNoId, SS_LEFT, 12, 2, 30, 8},
    {"EDIT", "", IDC_NAME, kEdit, 5, 10, 35, 12},
    {"STATIC", "Driver Location in", kNoId, SS_LEFT, 47, 2, 57, 8},
    {"STATIC", "X", kNoId, SS_LEFT, 47, 13, 6, 8},
    {"EDIT", "", IDC_POSX, kEdit, 54, 11, 22, 11},
    {"STATIC", "Y", kNoId, SS_LEFT, 79, 13, 6, 8},
    {"EDIT", "", IDC_POSY, kEdit, 86, 11, 22, 11},
    {"STATIC", "Z", kNoId, SS_LEFT, 111, 13, 6, 8},
    {"EDIT", "", IDC_POSZ, kEdit, 117, 11, 23, 11},
    {"STATIC", "Units", IDC_POSUNITS, SS_LEFT, 104, 2, 32, 8},
    {"STATIC", "Driver Diameter in", kNoId, SS_LEFT, 144, 2, 59, 8},
    {"STATIC", "True", kNoId, SS_LEFT, 144, 13, 17, 8},
    {"EDIT", "", IDC_TRUEDIAM, kEdit, 161, 11, 26, 11},
    {"STATIC", "Effective", kNoId, SS_LEFT, 189, 13, 30, 8},
    {"EDIT", "", IDC_EFFDIAM, kEdit, 219, 11, 29, 11},
    {"STATIC", "Units", IDC_DIAMUNITS, SS_LEFT, 203, 2, 32, 8},
    {"STATIC", "SPL at 1M,2.83V", kNoId, SS_LEFT, 252, 2, 62, 8},
    {"EDIT", "", IDC_EFFICIENCY, kEdit, 253, 11, 28, 11},
    {"STATIC", "dB / W", kNoId, SS_LEFT, 283, 13, 31, 8},
    // Driver row: high-pass, low-pass, measured response.
    {"STATIC", "Driver", kNoId, SS_LEFT, 2, 25, 24, 8},
    {"STATIC", "HiPassIcon", kNoId, SS_ICON, 26, 28, 16, 16},
    {"COMBOBOX", "", DRIVERHIBASE, kList, 43, 26, 83, 37},
    {"STATIC", "Order", kNoId, SS_LEFT, 4, 40, 22, 8},
    {"EDIT", "", DRIVERHIBASE + ORDEROFFSET, kEdit, 43, 38, 16, 12},
    {"STATIC", "Cutoff (Hz)", kNoId, SS_LEFT, 2, 53, 41, 8},
    {"EDIT", "", DRIVERHIBASE + CUTOFFOFFSET, kEdit, 43, 51, 42, 12},
    {"STATIC", "Q", kNoId, SS_LEFT, 88, 53, 6, 8},
    {"EDIT", "", DRIVERHIBASE + QOFFSET, kEdit, 94, 51, 33, 12},
    {"STATIC", "LoPassIcon", kNoId, SS_ICON, 153, 27, 16, 16},
    {"COMBOBOX", "", DRIVERLOBASE, kList, 171, 25, 83, 38},
    {"STATIC", "Order", kNoId, SS_LEFT, 131, 39, 22, 8},
    {"EDIT", "", DRIVERLOBASE + ORDEROFFSET, kEdit, 171, 37, 16, 12},
    {"STATIC", "Cutoff (Hz)", kNoId, SS_LEFT, 130, 52, 41, 8},
    {"EDIT", "", DRIVERLOBASE + CUTOFFOFFSET, kEdit, 171, 50, 42, 12},
    {"STATIC", "Q", kNoId, SS_LEFT, 216, 52, 6, 8},
    {"EDIT", "", DRIVERLOBASE + QOFFSET, kEdit, 222, 50, 33, 12},
    {"STATIC", "Response File", kNoId, SS_LEFT, 261, 27, 52, 8},
    {"EDIT", "", IDC_DRIVERTITLE, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 262, 37, 46, 12},
    {"BUTTON", "Load", IDC_LOADDRIVER, kPush, 258, 52, 29, 11},
    {"BUTTON", "Unload", IDC_UNLOADDRIVER, kPush | WS_DISABLED, 286, 52, 29, 11},
    // XOver row.
    {"STATIC", "XOver", kNoId, SS_LEFT, 2, 66, 24, 8},
    {"STATIC", "HiPassIcon", kNoId, SS_ICON, 26, 68, 16, 16},
    {"COMBOBOX", "", XOVERHIBASE, kList, 43, 66, 83, 37},
    {"STATIC", "Order", kNoId, SS_LEFT, 4, 80, 22, 8},
    {"EDIT", "", XOVERHIBASE + ORDEROFFSET, kEdit, 43, 78, 16, 12},
    {"BUTTON", "Invert Phase", XOVERLOBASE + FLAGOFFSET, BS_AUTOCHECKBOX | kTab, 64, 80, 56, 9},
    {"STATIC", "Cutoff (Hz)", kNoId, SS_LEFT, 2, 93, 41, 8},
    {"EDIT", "", XOVERHIBASE + CUTOFFOFFSET, kEdit, 43, 91, 42, 12},
    {"STATIC", "Q", kNoId, SS_LEFT, 88, 93, 6, 8},
    {"EDIT", "", XOVERHIBASE + QOFFSET, kEdit, 94, 91, 33, 12},
    {"STATIC", "LoPassIcon", kNoId, SS_ICON, 153, 67, 16, 16},
    {"COMBOBOX", "", XOVERLOBASE, kList, 171, 65, 83, 38},
    {"STATIC", "Order", kNoId, SS_LEFT, 131, 80, 22, 8},
    {"EDIT", "", XOVERLOBASE + ORDEROFFSET, kEdit, 171, 78, 16, 12},
    {"STATIC", "Cutoff (Hz)", kNoId, SS_LEFT, 130, 93, 41, 8},
    {"EDIT", "", XOVERLOBASE + CUTOFFOFFSET, kEdit, 171, 91, 42, 11},
    {"STATIC", "Q", kNoId, SS_LEFT, 216, 93, 6, 8},
    {"EDIT", "", XOVERLOBASE + QOFFSET, kEdit, 222, 91, 33, 11},
    {"STATIC", "Response File", kNoId, SS_LEFT, 261, 67, 52, 8},
    {"EDIT", "", IDC_XOVERTITLE, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 263, 77, 46, 12},
    {"BUTTON", "Load", IDC_LOADXOVER, kPush, 258, 92, 28, 11},
    {"BUTTON", "Unload", IDC_UNLOADXOVER, kPush | WS_DISABLED, 286, 92, 29, 11},
    // Display row and the closing buttons.
    {"STATIC", "Display Response", kNoId, SS_LEFT, 5, 113, 76, 8},
    {"BUTTON", "Driver", IDC_SHOWDRIVER, kPush, 84, 111, 25, 12},
    {"BUTTON", "XOver", IDC_SHOWXOVER, kPush, 113, 111, 24, 12},
    {"BUTTON", "Total", IDC_SHOWTOTAL, kPush, 141, 111, 24, 12},
    {"BUTTON", "OK", IDC_DRIVEROK, BS_DEFPUSHBUTTON | kTab, 201, 110, 25, 14},
    {"BUTTON", "&Cancel", IDC_DRIVERCANCEL, kPush, 244, 110, 25, 14},
    {"STATIC", "AcMainWndIcon", kNoId, SS_ICON, 279, 110, 16, 16},
};

// Each entry gives the name, style, position and size in dialog units, caption, font and point
// size, then the item table and its length. std::size counts the table at compile time, so adding
// or removing a control needs no change here, but the item table must be defined above this one.
// The size has to hold its items: Baffle Setup is 174 wide and its Cancel button ends at 128 + 40
// = 168. At two pixels a unit, Edit Driver's 315 by 200 makes 630 by 400 pixels. Import Response
// has no WS_SYSMENU, so its caption has no close button and the user leaves by OK or Cancel.
const DLGTEMPLATE kDialogs[] = {
    {"ImportRespDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 40, 40, 164, 64, "Import Response",
     "System", 10, kImportRespItems, static_cast<int>(std::size(kImportRespItems))},
    {"BaffleSetupDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 174, 138,
     "Baffle Setup", "System", 10, kBaffleSetupItems,
     static_cast<int>(std::size(kBaffleSetupItems))},
    {"FreqRespSetupDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 290, 156,
     "Frequency and Phase Setup", "System", 10, kFreqRespSetupItems,
     static_cast<int>(std::size(kFreqRespSetupItems))},
    {"PolarSetupDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 310, 210,
     "Polar Directivity Setup", "System", 10, kPolarSetupItems,
     static_cast<int>(std::size(kPolarSetupItems))},
    {"DirSetupDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 234, 132,
     "Directivity Setup", "System", 10, kDirSetupItems, static_cast<int>(std::size(kDirSetupItems))},
    {"AboutQuorvelDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 60, 60, 156, 60,
     "About Quorvel", "System", 10, kAboutItems, static_cast<int>(std::size(kAboutItems))},
    // The one dialog that may be enlarged: its preview grows with it.
    {"EditDriverDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 7, 14,
     315, 200,
     "Edit Driver", "System", 10, kEditDriverItems, static_cast<int>(std::size(kEditDriverItems))},
};

}  // namespace

// The one object through which the tables above can be reached from other source files, as they
// all sit in an unnamed namespace. A const object at namespace scope is private to its source file
// unless it was first declared extern, so this definition relies on such a declaration from the
// included header. The initialiser is positional: six pairs of pointer and count, of which only
// the third is filled, with the seven dialogs. The other pairs are null with a count of zero, so a
// reader that loops by the count never touches the null pointer. Adding or reordering members of
// RESOURCETABLE means realigning this list.
const RESOURCETABLE g_DialogResources = {
    nullptr, 0, nullptr, 0, kDialogs, static_cast<int>(std::size(kDialogs)),
    nullptr, 0, nullptr, 0, nullptr, 0};
