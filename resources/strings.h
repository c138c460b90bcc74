// The program's fixed texts outside the message catalogue: the question and warning boxes,
// and the registration of every resource of the program with the platform layer.
#pragma once

#include "platform/wintypes.h"

// Registers the menus, accelerators, dialog templates, string table, icons and bitmaps.
// Safe to call more than once.
void RegisterQuorvelResources();

// Question and warning boxes: text, caption; the buttons and icon are given where shown.
inline constexpr char szSaveBeforeClosing[] = "Do you want to save the current project before closing?";
inline constexpr char szSaveBeforeClosingCaption[] = "Save Project?";
inline constexpr char szDeleteDriver[] = "Are you sure you want to delete the selected driver?";
inline constexpr char szDeleteDriverCaption[] = "Delete Driver";
inline constexpr char szConvertToBW[] = "Convert graph to black and white?";
inline constexpr char szConvertToBWCaption[] = "Print Graph";
inline constexpr char szUnloadDriverResp[] = "Are you sure you want to delete the driver repsonse info?";
inline constexpr char szUnloadDriverRespCaption[] = "Unload Driver Response";
inline constexpr char szUnloadXOverResp[] = "Are you sure you want to delete the XOver repsonse info?";
inline constexpr char szUnloadXOverRespCaption[] = "Unload Xover Response";
inline constexpr char szReplaceXOverResp[] = "Are you sure you want to replace the current XOver response?";
inline constexpr char szReplaceDriverResp[] = "Are you sure you want to replace the current Driver response?";
inline constexpr char szReplaceRespCaption[] = "Import Response";
// Followed by the file dialog's extended error code in decimal.
inline constexpr char szFileDialogError[] = "GetOpenFileName returned Error #";
inline constexpr char szFileDialogErrorCaption[] = "WARNING";
