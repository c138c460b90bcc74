// COMMDLG: the open and save file dialogs and their extended error code.
//
// Realised with Qt's file dialog. The filter is the classic double-0-terminated list of
// (description, pattern) pairs; nFilterIndex counts from 1. The chosen path goes into
// lpstrFile (at most nMaxFile - 1 characters), the bare file name into lpstrFileTitle.
// A typed name without extension gets lpstrDefExt. OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST and
// OFN_OVERWRITEPROMPT behave as their names say. A path that does not fit the buffer is an
// error (FNERR_BUFFERTOOSMALL), never a cut path; the file title, a label, is cut to its
// buffer. In tests the scripted user answers.
#pragma once

#include "wintypes.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

// Extended errors.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

struct tagOFN {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef tagOFN OPENFILENAME;
typedef OPENFILENAME* LPOPENFILENAME;

// TRUE with a path in lpstrFile; FALSE when cancelled or failed (CommDlgExtendedError tells).
// The dialog opens in lpstrInitialDir when given, else in the folder of the last file chosen
// in a file dialog of this run, else in the current directory; it is centred on hwndOwner.
BOOL GetOpenFileName(LPOPENFILENAME lpofn);
BOOL GetSaveFileName(LPOPENFILENAME lpofn);
// 0 after a cancel or success, else the error of the last file dialog.
DWORD CommDlgExtendedError();

// ---- The folder of each kind of file ------------------------------------------------------------
// Beyond the original platform: the folder a file of a kind ("project", "driver", "graph",
// "response", "pdf": a word without blanks) was last chosen in, kept between runs in the
// user's settings file as "last-folder-KIND: /path". Nothing here shows a message.
//
// Copies the folder remembered for lpszKind (at most cbFolder - 1 characters and a 0) and gives
// TRUE; FALSE, and an empty text, when none is remembered, the folder no longer exists or it
// does not fit the buffer: the dialog then opens where it would without one.
BOOL GetLastFileFolder(LPCSTR lpszKind, LPSTR lpszFolder, int cbFolder);
// Remembers the folder of lpszPath, the full path of a file just chosen, for lpszKind. FALSE
// when it cannot be kept (a folder name the settings file cannot hold, or no settings file).
BOOL RememberFileFolder(LPCSTR lpszKind, LPCSTR lpszPath);

// ---- Seam ---------------------------------------------------------------------------------------
// The folder the last file dialog opened in: for the scripted user the one it would have opened
// in, where a typed name that is not a full path is looked for. Empty before the first dialog.
const char* GetFileDialogFolderForTest();
