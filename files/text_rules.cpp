// Text rules of the program's files: reading lines in fgets and scanf fashion, writing numbers
// as printf does in the C locale, the file dialog step and saves that never destroy the old file.
#include "files/text_rules.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "include/valuebounds.h"
#include "platform/windows.h"
#include "resources/strings.h"

namespace {

// The blanks of scanf's white space; a fixed set, so that the user's locale cannot change how
// a file reads.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

locale_t CLocale() {
    static const locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return Locale;
}

// Where a conversion starts: blanks skipped; nullptr (and the scan ended) when nothing is left.
const char* ConversionStart(LINESCAN* lpScan) {
    if (lpScan->iState != SCAN_GOING) return nullptr;
    const char* p = SkipBlanks(lpScan->lpNext);
    lpScan->lpNext = p;
    if (*p == '\0') {
        lpScan->iState = SCAN_ENDED;
        return nullptr;
    }
    return p;
}

// Decimal digits with an optional sign, as strtoul takes them: the magnitude saturates at Max,
// and a minus sign negates modulo Max + 1 (so "-1" reads as Max). FALSE without a digit.
bool ParseUnsigned(const char** lpp, uint32_t Max, uint32_t* lpValue) {
    const char* p = *lpp;
    bool Negative = false;
    if (*p == '+' || *p == '-') Negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    uint64_t Magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        Magnitude = Magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (Magnitude > Max) Magnitude = uint64_t(Max) + 1;  // stays above Max from here on
    }
    uint32_t Value;
    if (Magnitude > Max) Value = Max;
    else if (Negative && Magnitude != 0) Value = static_cast<uint32_t>(uint64_t(Max) + 1 - Magnitude);
    else Value = static_cast<uint32_t>(Magnitude);
    *lpp = p;
    *lpValue = Value;
    return true;
}

template <typename Convert>
void ScanNumber(LINESCAN* lpScan, Convert convert) {
    const char* p = ConversionStart(lpScan);
    if (p == nullptr) return;
    if (!convert(&p)) {
        lpScan->iState = SCAN_FAILED;
        return;
    }
    lpScan->lpNext = p;
    ++lpScan->nConverted;
}

// ---- Where a reader stands ---------------------------------------------------------------------------
struct tagREADPLACE {
    FILE* File = nullptr;
    std::string Path;
    unsigned long Line = 0;    // the line the last read began on, from 1
    bool bAtLineStart = true;  // the last read ended with its line
    bool bEnded = false;       // the last read met the end of the file
    std::string Key;           // the key of the last keyed read, "" for a data line
    std::string Text;          // the last line read, without its line end
    std::string Why;
};
tagREADPLACE Place;

bool AtPlace(FILE* File) { return File != nullptr && File == Place.File; }

// What a key is called in a message: its word without the colon, or what a line without key is.
std::string KeyName(const std::string& Key) {
    if (Key.empty()) return "data line";
    return Key.back() == ':' ? Key.substr(0, Key.size() - 1) : Key;
}

// A line quoted in a message: at most 40 characters, so that the box stays readable, and the
// control characters of a damaged file shown as '?'.
std::string Quoted(std::string Text) {
    if (Text.size() > 40) Text = Text.substr(0, 40) + "...";
    for (char& c : Text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "\"" + Text + "\"";
}

std::string Number(double Value) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%g", Value);
    return Text;
}

// A range as a message says it; the top of a 32-bit count or of a float is no real limit.
std::string RangeText(const VALUEBOUNDS& Bounds) {
    if (Bounds.dHigh >= 4294967295.0)
        return Bounds.bAboveLow ? "above " + Number(Bounds.dLow) : Number(Bounds.dLow) + " or more";
    return (Bounds.bAboveLow ? "above " : "") + Number(Bounds.dLow) + " to " +
           Number(Bounds.dHigh);
}

// After "Line n": why the last line was refused when no check said so, another key or no
// number after it.
std::string DescribeRefusal() {
    if (Place.Key.size() > 0 && Place.Text.compare(0, Place.Key.size(), Place.Key) != 0)
        return ": " + KeyName(Place.Key) + " expected, the line reads " + Quoted(Place.Text);
    std::string Value = Place.Text.substr(Place.Key.size());
    const size_t First = Value.find_first_not_of(" \t");
    Value = First == std::string::npos ? "" : Value.substr(First);
    return ", " + KeyName(Place.Key) + ": " + Quoted(Value) + " is not a number";
}

}  // namespace

void BeginReadPlace(FILE* File, LPCSTR lpszPath) {
    // A detail left by an earlier failure that no box showed must not be shown with this one.
    ClearErrDetail();
    Place = tagREADPLACE{};
    Place.File = File;
    Place.Path = lpszPath != nullptr ? lpszPath : "";
}

void NoteReadFault(const std::string& Why) {
    if (Place.Why.empty()) Place.Why = Why;
}

ERR CheckReadValue(double Value, const VALUEBOUNDS& Bounds) {
    if (WithinBounds(Value, Bounds)) return 0;
    NoteReadFault(Number(Value) + " is out of range: " + RangeText(Bounds));
    return ERR_FILEFORMAT;
}

ERR EndReadPlace(ERR Result) {
    if ((Result == ERR_FILEFORMAT || Result == ERR_TOOMANYOLAYS) && Place.File != nullptr) {
        std::string Detail = "File: " + Place.Path + "\nLine " + std::to_string(Place.Line);
        if (!Place.Why.empty()) Detail += ", " + KeyName(Place.Key) + ": " + Place.Why;
        else if (Place.bEnded) Detail += ": missing line (" + KeyName(Place.Key) + " expected)";
        else Detail += DescribeRefusal();
        SetErrDetail(Result, Detail.c_str());
    }
    Place = tagREADPLACE{};
    return Result;
}

void NoteFileDetail(ERR Message, LPCSTR lpszPath, const std::string& Why) {
    std::string Detail = "File: ";
    Detail += lpszPath != nullptr ? lpszPath : "";
    if (!Why.empty()) Detail += "\n" + Why;
    SetErrDetail(Message, Detail.c_str());
}

FILE* OpenReadFile(LPCSTR lpszPath, ERR* lpResult) {
    ClearErrDetail();
    *lpResult = ERR_FILEOPEN;
    if (lpszPath == nullptr || lpszPath[0] == '\0') return nullptr;
    struct stat Info {};
    if (stat(lpszPath, &Info) == 0 && S_ISDIR(Info.st_mode)) {
        NoteFileDetail(ERR_FILEOPEN, lpszPath, "This is a directory, not a file.");
        return nullptr;
    }
    FILE* File = std::fopen(lpszPath, "r");
    if (File == nullptr) {
        // The C library's own words for why, never the user's language: the catalogue is not.
        NoteFileDetail(ERR_FILEOPEN, lpszPath, strerror_l(errno, CLocale()));
        return nullptr;
    }
    *lpResult = 0;
    return File;
}

// ---- Reading lines ---------------------------------------------------------------------------------

BOOL ReadFileLine(FILE* File, char* Line, int Size) {
    QV_ASSERT(Size > 1);
    int n = 0;
    while (n < Size - 1) {
        const int c = std::getc(File);
        if (c == EOF) break;
        Line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    Line[n] = '\0';
    if (AtPlace(File)) {
        // The rest of a split line is counted with the line it came from.
        if (Place.bAtLineStart || n == 0) ++Place.Line;
        Place.bEnded = n == 0;
        Place.bAtLineStart = n > 0 && Line[n - 1] == '\n';
        Place.Text.assign(Line, static_cast<size_t>(n));
        while (!Place.Text.empty() && (Place.Text.back() == '\n' || Place.Text.back() == '\r'))
            Place.Text.pop_back();
    }
    return n > 0 ? TRUE : FALSE;
}

void BeginScan(LINESCAN* lpScan, const char* Line, const char* Key) {
    lpScan->lpNext = Line;
    lpScan->nConverted = 0;
    lpScan->iState = SCAN_GOING;
    const size_t KeyLength = std::strlen(Key);
    // A line that ends inside the key does not carry it either.
    if (std::strncmp(Line, Key, KeyLength) != 0) lpScan->iState = SCAN_FAILED;
    else lpScan->lpNext = Line + KeyLength;
}

// Only plain decimal numbers are read, as the C library of the files' first platform read them:
// "inf", "nan" and a number too large for a float are not numbers, and a hexadecimal "0x..."
// reads as its leading 0. No file can so put an infinity or a NaN into a stored value.
void ScanFloat(LINESCAN* lpScan, float* lpValue) {
    ScanNumber(lpScan, [lpValue](const char** lpp) {
        const char* p = *lpp;
        if (*p == '+' || *p == '-') ++p;
        const bool Digit = *p >= '0' && *p <= '9';
        if (!Digit && !(*p == '.' && p[1] >= '0' && p[1] <= '9')) return false;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            *lpValue = **lpp == '-' ? -0.0f : 0.0f;
            *lpp = p + 1;
            return true;
        }
        char* End = nullptr;
        const float Value = strtof_l(*lpp, &End, CLocale());
        if (End == *lpp || !std::isfinite(Value)) return false;
        *lpValue = Value;
        *lpp = End;
        return true;
    });
}

void ScanDword(LINESCAN* lpScan, DWORD* lpValue) {
    ScanNumber(lpScan, [lpValue](const char** lpp) {
        uint32_t Value = 0;
        if (!ParseUnsigned(lpp, 0xFFFFFFFFu, &Value)) return false;
        *lpValue = Value;
        return true;
    });
}

void ScanUint(LINESCAN* lpScan, UINT* lpValue) {
    ScanNumber(lpScan, [lpValue](const char** lpp) {
        uint32_t Value = 0;
        if (!ParseUnsigned(lpp, 0xFFFFu, &Value)) return false;
        *lpValue = static_cast<UINT>(Value);
        return true;
    });
}

void ScanInt16(LINESCAN* lpScan, int16_t* lpValue) {
    ScanNumber(lpScan, [lpValue](const char** lpp) {
        const char* p = *lpp;
        bool Negative = false;
        if (*p == '+' || *p == '-') Negative = *p++ == '-';
        if (*p < '0' || *p > '9') return false;
        long Magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            Magnitude = std::min(Magnitude * 10 + (*p - '0'), 40000L);
        // Beyond the 16-bit range the value saturates.
        const long Value = std::clamp(Negative ? -Magnitude : Magnitude, -32768L, 32767L);
        *lpValue = static_cast<int16_t>(Value);
        *lpp = p;
        return true;
    });
}

void ScanWord(LINESCAN* lpScan, char* lpField, size_t cbField) {
    const char* p = ConversionStart(lpScan);
    if (p == nullptr) return;
    size_t n = 0;
    for (; *p != '\0' && !IsBlank(*p); ++p)
        if (n + 1 < cbField) lpField[n++] = *p;
    if (cbField > 0) lpField[n] = '\0';
    lpScan->lpNext = p;
    ++lpScan->nConverted;
}

void ScanLiteral(LINESCAN* lpScan, char c) {
    if (lpScan->iState != SCAN_GOING) return;
    if (*lpScan->lpNext == '\0') lpScan->iState = SCAN_ENDED;
    else if (*lpScan->lpNext != c) lpScan->iState = SCAN_FAILED;
    else ++lpScan->lpNext;
}

BOOL ScanAccepted(const LINESCAN* lpScan) {
    if (lpScan->nConverted > 0) return TRUE;
    return lpScan->iState != SCAN_FAILED ? TRUE : FALSE;
}

BOOL ScanNumbersAccepted(const LINESCAN* lpScan, const char* Line, int nSeparators) {
    if (!ScanAccepted(lpScan)) return FALSE;
    int Commas = 0;
    bool bBetweenDigits = false;
    for (const char* p = Line; *p != '\0'; ++p) {
        if (*p != ',') continue;
        ++Commas;
        if (p > Line && p[-1] >= '0' && p[-1] <= '9' && p[1] >= '0' && p[1] <= '9')
            bBetweenDigits = true;
    }
    if (!bBetweenDigits || Commas <= nSeparators) return TRUE;
    NoteReadFault("a decimal comma; numbers are written with a decimal point (0.25, not 0,25)");
    return FALSE;
}

BOOL ReadScanLine(FILE* File, char* Line, const char* Key, LINESCAN* lpScan) {
    if (AtPlace(File)) Place.Key = Key;
    if (!ReadFileLine(File, Line, LINECHARS)) return FALSE;
    BeginScan(lpScan, Line, Key);
    return TRUE;
}

BOOL ReadAnyKeyLine(FILE* File, char* Line, const char* const* Keys, int nKeys, int* lpWhich,
                    LINESCAN* lpScan) {
    if (AtPlace(File)) Place.Key.clear();
    if (!ReadFileLine(File, Line, LINECHARS)) return FALSE;
    *lpWhich = -1;
    for (int n = 0; n < nKeys; ++n) {
        if (std::strncmp(Line, Keys[n], std::strlen(Keys[n])) == 0) {
            *lpWhich = n;
            break;
        }
    }
    BeginScan(lpScan, Line, *lpWhich >= 0 ? Keys[*lpWhich] : "");
    if (*lpWhich < 0) lpScan->iState = SCAN_FAILED;
    else if (AtPlace(File)) Place.Key = Keys[*lpWhich];
    return TRUE;
}

namespace {
// One keyed line holding one number: read, scan with the field's own rule, judge.
template <class T>
BOOL ReadValueLine(FILE* File, const char* Key, T* lpValue, void (*Scan)(LINESCAN*, T*)) {
    char Line[LINECHARS];
    LINESCAN LineScan;
    if (!ReadScanLine(File, Line, Key, &LineScan)) return FALSE;
    Scan(&LineScan, lpValue);
    return ScanNumbersAccepted(&LineScan, Line, 0);
}
}  // namespace

BOOL ReadFloatLine(FILE* File, const char* Key, float* lpValue) {
    return ReadValueLine(File, Key, lpValue, ScanFloat);
}

BOOL ReadDwordLine(FILE* File, const char* Key, DWORD* lpValue) {
    return ReadValueLine(File, Key, lpValue, ScanDword);
}

BOOL ReadUintLine(FILE* File, const char* Key, UINT* lpValue) {
    return ReadValueLine(File, Key, lpValue, ScanUint);
}

BOOL ReadInt16Line(FILE* File, const char* Key, int16_t* lpValue) {
    return ReadValueLine(File, Key, lpValue, ScanInt16);
}

BOOL ReadWordLine(FILE* File, const char* Key, char* lpField, size_t cbField) {
    char Line[LINECHARS];
    LINESCAN Scan;
    if (!ReadScanLine(File, Line, Key, &Scan)) return FALSE;
    ScanWord(&Scan, lpField, cbField);
    return ScanAccepted(&Scan);
}

BOOL ScanRespField(const char* Field, float* lpValue) {
    LINESCAN Scan;
    BeginScan(&Scan, Field, "");
    ScanFloat(&Scan, lpValue);
    return Scan.nConverted > 0 ? TRUE : FALSE;
}

// ---- Writing lines ---------------------------------------------------------------------------------

void AppendFixed(std::string& Line, double Value, int Decimals) {
    // The widest double in fixed notation has 309 digits before the point.
    char Buffer[400];
    const auto Result =
        std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, Decimals);
    if (Result.ec == std::errc()) Line.append(Buffer, Result.ptr);
}

void AppendUnsigned(std::string& Line, unsigned long Value) {
    char Buffer[24];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Line.append(Buffer, Result.ptr);
}

void AppendSigned(std::string& Line, long Value) {
    char Buffer[24];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Line.append(Buffer, Result.ptr);
}

void AppendField(std::string& Line, const char* lpField, size_t cbField) {
    Line.append(lpField, strnlen(lpField, cbField));
}

void PutFileLine(FILE* File, const std::string& Line) {
    std::fwrite(Line.data(), 1, Line.size(), File);
    std::fputc('\n', File);
}

// ---- The file dialog step --------------------------------------------------------------------------

ERR RunFileDialogStep(HWND hWnd, const FILEDIALOGSETUP& Setup, char* lpszName, char* lpszTitle,
                      DWORD cbTitle) {
    std::snprintf(lpszName, FILENAMECHARS, "%s", Setup.lpszPattern);

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hwndOwner = hWnd;
    ofn.lpstrFilter = Setup.lpszFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = lpszName;
    ofn.nMaxFile = FILENAMECHARS;
    ofn.lpstrFileTitle = lpszTitle;
    ofn.nMaxFileTitle = lpszTitle != nullptr ? cbTitle : 0;
    ofn.lpstrTitle = Setup.lpszTitle;
    ofn.lpstrDefExt = Setup.lpszDefExt;
    ofn.Flags = Setup.bSave ? (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT)
                            : (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    char szFolder[1024];
    if (Setup.lpszKind != nullptr && GetLastFileFolder(Setup.lpszKind, szFolder, sizeof szFolder))
        ofn.lpstrInitialDir = szFolder;

    const BOOL Chosen = Setup.bSave ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (Chosen) {
        if (Setup.lpszKind != nullptr) RememberFileFolder(Setup.lpszKind, lpszName);
        return 0;
    }
    const DWORD Error = CommDlgExtendedError();
    if (Error == 0) return ERR_CANCELLED;
    std::string Text = szFileDialogError;
    AppendSigned(Text, static_cast<long>(Error));
    MessageBox(hWnd, Text.c_str(), szFileDialogErrorCaption, MB_OK | MB_ICONSTOP);
    return ERR_SHOWN;
}

// ---- Saving ------------------------------------------------------------------------------------------

ERR BeginSaveFile(LPCSTR lpszPath, SAVEFILE* lpSave) {
    ClearErrDetail();
    lpSave->File = nullptr;
    lpSave->Target = lpszPath;
    lpSave->Temp.clear();
    if (lpSave->Target.empty()) return ERR_FILEOPEN;

    // Replacing a link would cut it from the file it names; save beside that file instead.
    struct stat Old {};
    const bool Exists = stat(lpszPath, &Old) == 0;
    if (Exists) {
        // A file the user may not write stays as it is, although its folder would let us
        // rename a new one over it.
        if (S_ISDIR(Old.st_mode)) {
            NoteFileDetail(ERR_FILEOPEN, lpszPath, "This is a directory, not a file.");
            return ERR_FILEOPEN;
        }
        if (!S_ISREG(Old.st_mode) || access(lpszPath, W_OK) != 0) {
            NoteFileDetail(ERR_FILEOPEN, lpszPath, "The file may not be written.");
            return ERR_FILEOPEN;
        }
        if (char* Real = realpath(lpszPath, nullptr)) {
            lpSave->Target = Real;
            std::free(Real);
        }
    }

    // A name of our own beside the target; O_EXCL never takes over a file that is there.
    int fd = -1;
    for (int n = 0; n < 100 && fd < 0; ++n) {
        lpSave->Temp = lpSave->Target + ".tmp";
        if (n > 0) lpSave->Temp += std::to_string(n);
        fd = open(lpSave->Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        NoteFileDetail(ERR_FILEOPEN, lpszPath, strerror_l(errno, CLocale()));
        lpSave->Temp.clear();
        return ERR_FILEOPEN;
    }
    // The new file keeps the permissions the old one had.
    if (Exists) fchmod(fd, Old.st_mode & 07777);
    lpSave->File = fdopen(fd, "w");
    if (lpSave->File == nullptr) {
        close(fd);
        unlink(lpSave->Temp.c_str());
        lpSave->Temp.clear();
        return ERR_FILEOPEN;
    }
    return 0;
}

ERR EndSaveFile(SAVEFILE* lpSave, ERR Result) {
    if (lpSave->File == nullptr) return Result != 0 ? Result : ERR_FILEOPEN;
    if (Result == 0) {
        bool Written = std::fflush(lpSave->File) == 0 && std::ferror(lpSave->File) == 0;
        Written = Written && fsync(fileno(lpSave->File)) == 0;
        Written = (std::fclose(lpSave->File) == 0) && Written;
        lpSave->File = nullptr;
        if (Written && std::rename(lpSave->Temp.c_str(), lpSave->Target.c_str()) == 0) {
            lpSave->Temp.clear();
            return 0;
        }
        // The file was opened; what failed is the writing (a full disk, a lost connection).
        const int Error = errno;
        Result = ERR_FILEWRITE;
        NoteFileDetail(ERR_FILEWRITE, lpSave->Target.c_str(),
                       Error != 0 ? strerror_l(Error, CLocale()) : "");
    } else {
        std::fclose(lpSave->File);
        lpSave->File = nullptr;
    }
    unlink(lpSave->Temp.c_str());
    lpSave->Temp.clear();
    return Result;
}
