// Text rules shared by the file modules, their tests and the fuzz targets: lines read as fgets
// and scanf read them, numbers written as printf writes them in the C locale, the file dialog
// step, saves that replace a file only once its successor is complete, and the steps of the
// measured-response import.
//
// Reading and writing never depend on the user's locale: the window system sets it from the
// environment, and a decimal comma would make "%f,%f" lines ambiguous.
#pragma once

#include <cstdio>
#include <string>

#include "files/files.h"

// ---- Where a reader stands ---------------------------------------------------------------------------
// A reader that opens a file names it here; the line readers then count the file's lines and
// keep the key they expect, so that a refused file is reported by file, line and key. A FILE
// read without a place (the fuzz targets, the tests' own streams) reads the same, unreported.
struct tagVALUEBOUNDS;

void BeginReadPlace(FILE* File, LPCSTR lpszPath);
// Why the line being read is refused ("0 is out of range: 1 to 4"); the first note of a read
// counts. A refusal without a note is described from the line itself.
void NoteReadFault(const std::string& Why);
// 0 for a value within Bounds; else ERR_FILEFORMAT with the fault noted.
ERR CheckReadValue(double Value, const tagVALUEBOUNDS& Bounds);
// Ends the read. When Result is a refusal of the file (ERR_FILEFORMAT, ERR_TOOMANYOLAYS) the
// error box's detail names the file, the line (or "missing line") and the key. Returns Result.
ERR EndReadPlace(ERR Result);
// The error box's detail for a file that cannot be opened or written: "File: <path>", then Why.
void NoteFileDetail(ERR Message, LPCSTR lpszPath, const std::string& Why);
// fopen for reading; nullptr with *lpResult ERR_FILEOPEN and its detail, a directory named as
// such (a directory opens on this platform, and would then read as an empty file).
FILE* OpenReadFile(LPCSTR lpszPath, ERR* lpResult);

// ---- Reading lines ---------------------------------------------------------------------------------
// The readers' line buffer: a longer line is split and its rest read as the next line.
constexpr int LINECHARS = 256;
// The point loop of the response import reads longer lines.
constexpr int RESPLINECHARS = 512;

// Reads the next line as fgets(Line, Size, File): at most Size - 1 characters, up to and
// including the line end, always terminated. FALSE at the end of the file with nothing read.
BOOL ReadFileLine(FILE* File, char* Line, int Size);

// One line matched against its format in scanf fashion. BeginScan matches the key at column 0,
// case included ("" for a data line without key); each Scan call then takes one value the way
// its conversion would, skipping blanks first. Once a value is missing or unreadable the calls
// that follow convert nothing, so the fields they would fill keep their previous contents.
struct tagLINESCAN {
    const char* lpNext;  // where the next conversion starts
    int nConverted;      // values converted so far
    int iState;          // SCAN_GOING, SCAN_ENDED (the line ran out) or SCAN_FAILED
};
typedef tagLINESCAN LINESCAN;
#define SCAN_GOING 0
#define SCAN_ENDED 1
#define SCAN_FAILED 2

void BeginScan(LINESCAN* lpScan, const char* Line, const char* Key);
void ScanFloat(LINESCAN* lpScan, float* lpValue);       // "%f"
void ScanDword(LINESCAN* lpScan, DWORD* lpValue);       // "%lu", 32 bits
void ScanUint(LINESCAN* lpScan, UINT* lpValue);         // "%u", 16 bits
void ScanInt16(LINESCAN* lpScan, int16_t* lpValue);     // "%d", 16 bits
// "%s": one word, cut to the field (cbField - 1 characters and a 0); the rest of the word is
// skipped. The field is written only when a word is there.
void ScanWord(LINESCAN* lpScan, char* lpField, size_t cbField);
// A literal character of the format (the comma of "%f,%f"); no blanks are skipped before it.
void ScanLiteral(LINESCAN* lpScan, char c);
// Accepted: the key matched and at least one value was converted, or the line ended before the
// first value (nothing but blanks after the key; a blank data line).
BOOL ScanAccepted(const LINESCAN* lpScan);

// A line of numbers accepted (ScanAccepted), and not written with a decimal comma: a comma
// between two digits beyond the nSeparators commas its format has ("0,25" on a keyed line,
// "20,0,-3,5" on a "%f,%f" line) refuses the line, which would otherwise read as other numbers.
BOOL ScanNumbersAccepted(const LINESCAN* lpScan, const char* Line, int nSeparators);

// Reads the next line and begins its scan; FALSE at the end of the file.
BOOL ReadScanLine(FILE* File, char* Line, const char* Key, LINESCAN* lpScan);
// Reads the next line and begins its scan with whichever of the nKeys keys it starts with
// (*lpWhich its index), or with none (*lpWhich -1: the scan has failed); FALSE at the end of
// the file. For lines whose order is free.
BOOL ReadAnyKeyLine(FILE* File, char* Line, const char* const* Keys, int nKeys, int* lpWhich,
                    LINESCAN* lpScan);
// Single-value keyed lines; FALSE for a missing or refused line.
BOOL ReadFloatLine(FILE* File, const char* Key, float* lpValue);
BOOL ReadDwordLine(FILE* File, const char* Key, DWORD* lpValue);
BOOL ReadUintLine(FILE* File, const char* Key, UINT* lpValue);
BOOL ReadInt16Line(FILE* File, const char* Key, int16_t* lpValue);
BOOL ReadWordLine(FILE* File, const char* Key, char* lpField, size_t cbField);

// A field of a response file read as scanf "%f" reads it: blanks skipped, anything after the
// number ignored. FALSE (value unchanged) when it does not start with a number.
BOOL ScanRespField(const char* Field, float* lpValue);

// ---- Writing lines ---------------------------------------------------------------------------------
// printf "%.*f" in the C locale ("%f" is 6 decimals).
void AppendFixed(std::string& Line, double Value, int Decimals = 6);
void AppendUnsigned(std::string& Line, unsigned long Value);
void AppendSigned(std::string& Line, long Value);
// A name field as "%s": up to its terminator, never past the field.
void AppendField(std::string& Line, const char* lpField, size_t cbField);
// Writes the line and its line end.
void PutFileLine(FILE* File, const std::string& Line);

// ---- The file dialog step --------------------------------------------------------------------------
struct tagFILEDIALOGSETUP {
    BOOL bSave;
    LPCSTR lpszTitle;
    LPCSTR lpszFilter;   // (description, pattern) pairs, double-0-terminated
    LPCSTR lpszPattern;  // what the name buffer starts with
    LPCSTR lpszDefExt;   // nullptr: none
    LPCSTR lpszKind;     // the kind of file, whose last folder the dialog opens in (commdlg.h)
};
typedef tagFILEDIALOGSETUP FILEDIALOGSETUP;

// Size of the name buffers of the file dialogs.
constexpr int FILENAMECHARS = 128;

// Fills lpszName (FILENAMECHARS characters) with the pattern and runs the dialog in the folder
// a file of the kind was last chosen in (where the program would open it when that folder is
// gone), remembering the chosen file's folder; the file title goes into lpszTitle (cbTitle
// characters) when given. 0 with a path in lpszName,
// ERR_CANCELLED when the user cancelled, ERR_SHOWN when the dialog failed (the failure is shown
// as the file dialog warning); both are 1.
ERR RunFileDialogStep(HWND hWnd, const FILEDIALOGSETUP& Setup, char* lpszName, char* lpszTitle,
                      DWORD cbTitle);

// ---- Saving ------------------------------------------------------------------------------------------
// A save writes a temporary file beside its target and renames it over the target only when
// it is complete, so that a failed save leaves the previous file as it was.
struct tagSAVEFILE {
    FILE* File;
    std::string Target;  // the file being replaced (a link is followed to the file it names)
    std::string Temp;
};
typedef tagSAVEFILE SAVEFILE;

// 0 with File open for writing, or ERR_FILEOPEN (nothing created; the detail says why).
ERR BeginSaveFile(LPCSTR lpszPath, SAVEFILE* lpSave);
// With Result 0: completes the file and puts it in place (0, or ERR_FILEWRITE when any write
// failed). Otherwise, or when completing fails, removes the temporary file and returns Result
// (ERR_FILEOPEN).
ERR EndSaveFile(SAVEFILE* lpSave, ERR Result);

// ---- Steps of the readers and writers ---------------------------------------------------------------
// The whole project as SaveProject writes it; 0, ERR_DRIVERLOCK, ERR_GRAPHLOCK or
// ERR_GRAPHDATALOCK.
ERR TransferProjectInfoFromMemToFile(FILE* SaveFile);

// The measured-response import, step by step (the working array holds amplitude and degrees).
// Check pass: 0, or ERR_RESPFORMAT when the file lacks two header lines and a third line of three numbers.
ERR CheckRespFileFormat(FILE* RespFile);
// Skips the header, reads the points into Working (FREQDIVISIONS values, zero at the start),
// interpolates between them and sets the tail.
void ReadRespPoints(FILE* RespFile, COMPLEX* Working);
// Normalises the mean amplitude over the band to 1 and stores the complex response.
void StoreNormalisedResp(const COMPLEX* Working, DWORD dwStartFreq, DWORD dwEndFreq,
                         COMPLEX* Resp);
