// Control ids that more than one module uses: the dialog templates (resources/dialogs.cpp) give
// each control the id its dialog procedure asks for; the measured-response import updates the
// Edit Driver dialog's controls; the Drivers pane's window procedure tells the panes' check boxes
// from its plot buttons. Tests script the dialogs by these same numbers.
#pragma once

#include "platform/wintypes.h"

// Controls of "ImportRespDlg": the band a measured response is normalised over.
constexpr int IDC_RESPSTARTFREQ = 345;
constexpr int IDC_RESPENDFREQ = 346;
constexpr int IDC_RESPOK = 350;
constexpr int IDC_RESPCANCEL = 351;

// The microphone preset radio buttons "1" to "6" of three setup dialogs: IDC_PRESET1 + n - 1
// is preset n; "Use Mic Preset" of the polar and directivity setups.
constexpr int IDC_PRESET1 = 200;
constexpr int IDC_PRESET6 = 205;
constexpr int IDC_USEMICPRESET = 206;

// Controls of "BaffleSetupDlg".
constexpr int IDC_BAFFLEHEIGHT = 300;
constexpr int IDC_BAFFLEWIDTH = 301;
constexpr int IDC_HEIGHTUNITS = 302;
constexpr int IDC_WIDTHUNITS = 303;
constexpr int IDC_EDGEDIFFRACTION = 304;
constexpr int IDC_CABINETDEPTH = 305;
constexpr int IDC_DEPTHUNITS = 306;
constexpr int IDC_BAFFLEOK = 310;
constexpr int IDC_BAFFLECANCEL = 311;

// Controls of "FreqRespSetupDlg".
constexpr int IDC_MICNAME = 210;
constexpr int IDC_HORZANGLE = 215;
constexpr int IDC_VERTANGLE = 216;
constexpr int IDC_MICDISTANCE = 217;
constexpr int IDC_PHASEOFFSET = 218;
constexpr int IDC_RELATIVEX = 220;
constexpr int IDC_RELATIVEY = 221;
constexpr int IDC_DISTANCEUNITS = 235;
constexpr int IDC_RELATIVEUNITS = 236;
constexpr int IDC_MICOK = 240;
constexpr int IDC_MICCANCEL = 241;
constexpr int IDC_SPATIALAVG = 242;
constexpr int IDC_SWEEPSTART = 243;
constexpr int IDC_SWEEPEND = 244;
constexpr int IDC_SWEEPHORZ = 245;
constexpr int IDC_SWEEPVERT = 246;

// Controls of "PolarSetupDlg"; the eight entered frequencies are IDC_SINGLEFREQ1 + 0..7.
constexpr int IDC_POLARSTARTFREQ = 250;
constexpr int IDC_POLARBANDWIDTH = 251;
constexpr int IDC_POLARNUMCURVES = 252;
constexpr int IDC_POLARHORZ = 253;
constexpr int IDC_POLARVERT = 254;
constexpr int IDC_POLARENDFREQ = 255;
constexpr int IDC_POLARRADIUS = 260;
constexpr int IDC_POLARORIGINX = 261;
constexpr int IDC_POLARORIGINY = 262;
constexpr int IDC_POLAROK = 270;
constexpr int IDC_POLARCANCEL = 271;
constexpr int IDC_RADIUSUNITS = 280;
constexpr int IDC_POLARORIGINUNITS = 281;
constexpr int IDC_ENTEREDFREQS = 282;
constexpr int IDC_AVERAGES = 283;
constexpr int IDC_OCT12TH = 284;
constexpr int IDC_OCT3RD = 285;
constexpr int IDC_OCT1 = 286;
constexpr int IDC_SINGLEFREQ1 = 290;

// Controls of "DirSetupDlg".
constexpr int IDC_DIRHORZ = 320;
constexpr int IDC_DIRVERT = 321;
constexpr int IDC_DIRORIGINX = 325;
constexpr int IDC_DIRORIGINY = 326;
constexpr int IDC_DIRDISTANCE = 327;
constexpr int IDC_DIROK = 330;
constexpr int IDC_DIRCANCEL = 331;
constexpr int IDC_DIRORIGINUNITS = 332;
constexpr int IDC_HIGHRES = 333;
constexpr int IDC_LOWRES = 334;

// Controls of "AboutQuorvelDlg".
constexpr int IDC_ABOUTOK = 360;

// Controls of "EditDriverDlg".
constexpr int IDC_NAME = 100;
constexpr int IDC_POSX = 101;
constexpr int IDC_POSY = 102;
constexpr int IDC_POSZ = 103;
constexpr int IDC_TRUEDIAM = 110;
constexpr int IDC_EFFDIAM = 111;
constexpr int IDC_EFFICIENCY = 115;
constexpr int IDC_DRIVERTITLE = 50;  // the driver response's file title
constexpr int IDC_XOVERTITLE = 51;   // the crossover response's file title
constexpr int IDC_POSUNITS = 197;
constexpr int IDC_DIAMUNITS = 198;
constexpr int IDC_SHOWXOVER = 180;
constexpr int IDC_SHOWDRIVER = 181;
constexpr int IDC_SHOWTOTAL = 182;
constexpr int IDC_LOADXOVER = 190;
constexpr int IDC_UNLOADXOVER = 191;
constexpr int IDC_LOADDRIVER = 192;
constexpr int IDC_UNLOADDRIVER = 193;
constexpr int IDC_DRIVEROK = 195;
constexpr int IDC_DRIVERCANCEL = 196;
constexpr int IDC_PREVIEWBAND = 199;  // the black band the preview is drawn on

// The Edit Driver dialog's four filter groups: the type list at the base, then cutoff, order, Q
// and (crossover low-pass only) "Invert Phase".
constexpr UINT XOVERLOBASE = 120;
constexpr UINT XOVERHIBASE = 130;
constexpr UINT DRIVERLOBASE = 140;
constexpr UINT DRIVERHIBASE = 150;
constexpr int CUTOFFOFFSET = 1;
constexpr int ORDEROFFSET = 2;
constexpr int QOFFSET = 3;
constexpr int FLAGOFFSET = 4;

// Every on/off check box of the Drivers and Overlays panes.
constexpr UINT IDC_PANECHECKBOX = 100;

// File menu, Recent Projects: the last projects opened or saved, most recent first; item n is
// IDM_RECENTPROJECT1 + n - 1. With none, the first item is a grayed "(none)".
constexpr UINT IDM_RECENTPROJECT1 = 70;
constexpr UINT RECENTPROJECTS = 8;
