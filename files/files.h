// Files: the text rules every reader and writer follows, driver files, measured response import,
// project files and graph files, and the file dialog step.
//
// Owns: the names the last file dialog gave (szName, szProjName, szTitle). Calls: the model
// (what is read goes there, what is written comes from there), the engine (a driver's filter
// responses after reading it), the Import Response dialog (dialogs), the platform layer's files
// and file dialogs, the error box and its detail. Every file is written through a temporary
// file beside it and renamed when complete.
#pragma once

#include "include/baffle.h"

// ================================================================================================
// files/: driver, response, project and graph files
// ================================================================================================
// Every operation runs the file dialog step first: 1 means the user cancelled or the dialog
// failed (then shown as the file dialog warning) and nothing was read or written. Readers check
// every line; a damaged file gives 501 (506 for a response file) and never more than its
// fields hold, and no value beyond the bounds of include/valuebounds.h. Saves and exports
// replace a file only once the new one is complete: a failed one leaves the old file as it was
// and returns its message (500 when the file cannot be created, 507 when writing failed).

// The name buffers of the file dialogs: the last driver, graph or response file chosen, the
// project's path (the main window's caption; Save writes there), the response file's title.
extern char szName[128];
extern char szProjName[128];
extern char szTitle[16];

// Reads a driver file into hDriverInfo, a slot just allocated with its defaults. 0, 1, 500,
// 3 (lock), 501, or 100/101 from the response calculation; on failure the caller frees the slot.
ERR ImportDriverFromFile(HWND hWnd, HGLOBAL hDriverInfo);
// Writes an occupied driver slot to a driver file. 0, 1, 500, 3, 101.
ERR ExportDriverToFile(HWND hWnd, HGLOBAL hDriverInfo);
// Writes the driver block (measured responses included) at the file's position: 0, or 101 when
// a measured response cannot be locked (the block is then short). Write errors are seen when
// the caller completes the file.
ERR TransferDriverInfoFromMemToFile(FILE* SaveFile, DRIVERINFO* lpDriverInfo);
// Reads a driver block into a locked record and completes its crossover, driver and total
// responses. 0, 501, 101 (a response array cannot be locked), or a code of CalcRespOfFilters
// or Convolve. After a failure the record is partly filled and the caller discards it.
ERR TransferDriverInfoFromFileToMem(FILE* OpenFile, DRIVERINFO* lpDriverInfo);

// Asks for a measured-response file: 0 with its path stored as the current response file name
// and its title in szTitle, 1 cancelled or failed.
ERR GetRespFileName(HWND hWnd);
// Imports a measured response into the scratch driver that the Edit Driver dialog hWnd edits:
// dwType 2 the crossover response, 1 the driver response (asserted). Asks before replacing a
// measured response, then for the file and the normalisation band. On success stores the
// response, sets the flag nibble and the title and shows the title (edit 51 or 50) with the
// row's Load button disabled and Unload enabled (190/191 or 192/193); any failure changes none
// of these. 0 (also when cancelled at any question), 3, 500, 504, 505, 506, 101 (the response
// array cannot be locked), 509 (a normalised value beyond the driver file's bounds: a level
// more than 120 dB above the band's).
ERR LoadRespFile(HWND hWnd, HGLOBAL hTempDriverInfo, DWORD dwType);

// Opens a project file into the project model the dispatcher has just reset; on success the
// main window hWnd is captioned with szProjName. 0, 1, 500, or a result of the reader; after a
// failure the dispatcher closes the half-loaded project.
ERR OpenProject(HWND hWnd);
// The same for a path already chosen (the window program's project argument): 500 also for a
// path of 128 characters or more, which szProjName cannot hold.
ERR OpenProjectFile(HWND hWnd, const char* lpszPath);
// Reads the project file at lpszPath into the project model the caller has just reset, as
// Open Project does: 0, 500 (also for a directory), 508 (more than MAXOVERLAYS overlays, before
// any graph is read), or a result of the reader. A refusal leaves its detail for the error box:
// the file, the line and the key.
ERR ReadProjectFile(LPCSTR lpszPath);
// 0, 501 (also for more than DRIVERS drivers, before any is allocated), 508 (more than
// MAXOVERLAYS overlays, before any graph is read), 3, or the codes of AllocNewDriverInfoHndl
// and the driver and graph block readers. The sweeps' radius and origin are read from the
// lines after the directivity setup, key by key; a line with an unknown key there is skipped. Settings the store refuses,
// and a microphone number or preset outside 1..MAXNUMMICS, keep their values from before.
ERR GetProjectInfoFromFileToMem(FILE* OpenFile);
// Saves the project: to szProjName when bOverwrite is nonzero, else to a path the user chooses.
// szProjName and the caption change only when the save succeeded. 0, 1, 500, 3, 203, 200.
ERR SaveProject(HWND hWnd, BOOL bOverwrite);

// Writes the graph in the occupied slot hGraphInfo to a graph file. 0, 1, 500, 203, 200.
ERR ExportGraphToFile(HWND hWnd, HGLOBAL hGraphInfo);
// Reads a graph file into the empty slot OLay. 0, 1, 500, 501, 200, 203, 201..204; a failed
// import leaves the slot empty.
ERR ImportGraphFromFile(HWND hWnd, UINT OLay);
// Writes the block of a locked graph record; 0, or 200 when a data set cannot be locked.
ERR TransferGraphInfoFromMemToFile(FILE* SaveFile, GRAPHINFO* lpGraphInfo);
// Reads one graph block and creates it in the empty slot OLay. A TYPE other than 1, 2, 4, 8 or a
// NUMDATASETS outside 1..MAXDATASETS is refused with 501 before anything is created. 0, 501,
// 200, 203 or a code of SetupGraphInfoHndl; a failure leaves the slot empty.
ERR TransferGraphInfoFromFileToMem(FILE* OpenFile, UINT OLay);
