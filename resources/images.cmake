# The program's pictures, compiled in at build time: the XPM files in resources/icons (the
# icons) and resources/bitmaps (the logo) become one C++ table of XPM texts, images.cpp in the
# build directory, that resources.cpp registers as g_ImageResources. The files are the source:
# edit them with any image editor that writes XPM, or redraw them with make_images.py.
#
# Included by a CMakeLists.txt, this file gives quorvel_add_image_table(); run as a script
# (cmake -DROOT=<source tree> -DOUTPUT=<file> -P images.cmake) it writes the table. Only CMake
# is needed, so a build machine needs no script interpreter.

# The names the program loads them by (LoadIcon, LoadBitmap), in the table's order. Each is
# <name>.xpm in its folder; the table's C name is "k" and the name the XPM file declares. A
# picture may have a high-density image of twice its size, 2x/<name>.xpm in the same folder,
# which the table holds as "<name>@2x" after the pictures.
set(QV_ICON_NAMES
  PlotRespAmpOffIcon PlotRespAmpOnIcon PlotRespPhaseOffIcon PlotRespPhaseOnIcon
  PlotPolarOffIcon PlotPolarOnIcon PlotDirOffIcon PlotDirOnIcon PlotOffIcon PlotOnIcon
  AcMainWndIcon HiPassIcon LoPassIcon)
set(QV_BITMAP_NAMES velmoralogo)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Adds the rule that writes the table into the current build directory and puts its path in
  # out_var, for the caller to add to the library that holds resources.cpp.
  function(quorvel_add_image_table root out_var)
    set(pictures)
    foreach(name ${QV_ICON_NAMES})
      list(APPEND pictures "${root}/resources/icons/${name}.xpm")
      if(EXISTS "${root}/resources/icons/2x/${name}.xpm")
        list(APPEND pictures "${root}/resources/icons/2x/${name}.xpm")
      endif()
    endforeach()
    foreach(name ${QV_BITMAP_NAMES})
      list(APPEND pictures "${root}/resources/bitmaps/${name}.xpm")
      if(EXISTS "${root}/resources/bitmaps/2x/${name}.xpm")
        list(APPEND pictures "${root}/resources/bitmaps/2x/${name}.xpm")
      endif()
    endforeach()
    set(table "${CMAKE_CURRENT_BINARY_DIR}/generated/resources/images.cpp")
    add_custom_command(OUTPUT ${table}
      COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DOUTPUT=${table}
              -P ${root}/resources/images.cmake
      DEPENDS ${root}/resources/images.cmake ${pictures}
      COMMENT "Compiling the pictures into images.cpp"
      VERBATIM)
    set(${out_var} "${table}" PARENT_SCOPE)
  endfunction()
  return()
endif()

# ---- Script mode: write the table ---------------------------------------------------------------

# Appends one picture to the text in var, as "k<declared name>"; a file that is not an XPM
# picture stops the build with its path. Besides the layout make_images.py writes, the usual
# variants of image editors are taken: "static char *", comment lines, no comma at the end.
function(qv_append_picture var path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "Missing picture ${path}")
  endif()
  file(READ "${path}" text)
  string(REPLACE "\r\n" "\n" text "${text}")  # a checkout with Windows line ends
  string(REGEX MATCH
         "^/\\* XPM \\*/\n(static )?(const )?char ?\\* ?(const )?([A-Za-z_][A-Za-z0-9_]*) ?\\[\\] ?= ?{\n"
         head "${text}")
  if(NOT head)
    message(FATAL_ERROR "${path}: not an XPM picture (expected \"/* XPM */\" and "
                        "\"static const char *const <name>[] = {\")")
  endif()
  set(cname k${CMAKE_MATCH_4})
  string(LENGTH "${head}" skip)
  string(SUBSTRING "${text}" ${skip} -1 body)
  if(NOT body MATCHES "^((\"|/\\*)[^\n]*\n)*(\"[^\n]*)?};\n?$")
    message(FATAL_ERROR "${path}: every line after the declaration must be a quoted string or "
                        "a comment, and the picture must end with \"};\"")
  endif()
  string(REGEX REPLACE "\n(\"|/\\*)" "\n    \\1" body "\n${body}")
  set(${var} "${${var}}/* XPM */\nconst char* const ${cname}[] = {${body}\n" PARENT_SCOPE)
  set(qv_last_cname ${cname} PARENT_SCOPE)
endfunction()

set(out "// The program's pictures as XPM texts: the plot-button faces (up and pressed), the
// application icon, the filter symbols and the maker's logo (one bit per pixel, white on
// black for the black main window), then their images at twice the size (\"<name>@2x\").
// Written at build time by resources/images.cmake from resources/icons and resources/bitmaps:
// change the pictures there, not this file.
#include <iterator>

#include \"resources/tables.h\"

namespace {

// clang-format off
")
set(icons "")
foreach(name ${QV_ICON_NAMES})
  qv_append_picture(out "${ROOT}/resources/icons/${name}.xpm")
  string(APPEND icons "    {\"${name}\", ${qv_last_cname}},\n")
endforeach()
foreach(name ${QV_ICON_NAMES})
  if(EXISTS "${ROOT}/resources/icons/2x/${name}.xpm")
    qv_append_picture(out "${ROOT}/resources/icons/2x/${name}.xpm")
    string(APPEND icons "    {\"${name}@2x\", ${qv_last_cname}},\n")
  endif()
endforeach()
set(bitmaps "")
foreach(name ${QV_BITMAP_NAMES})
  qv_append_picture(out "${ROOT}/resources/bitmaps/${name}.xpm")
  string(APPEND bitmaps "    {\"${name}\", ${qv_last_cname}},\n")
endforeach()
foreach(name ${QV_BITMAP_NAMES})
  if(EXISTS "${ROOT}/resources/bitmaps/2x/${name}.xpm")
    qv_append_picture(out "${ROOT}/resources/bitmaps/2x/${name}.xpm")
    string(APPEND bitmaps "    {\"${name}@2x\", ${qv_last_cname}},\n")
  endif()
endforeach()
string(APPEND out "// clang-format on

const IMAGERESOURCE kIcons[] = {
${icons}};

const IMAGERESOURCE kBitmaps[] = {
${bitmaps}};

}  // namespace

const RESOURCETABLE g_ImageResources = {
    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
    kIcons, static_cast<int>(std::size(kIcons)),
    kBitmaps, static_cast<int>(std::size(kBitmaps))};
")
# Written beside and renamed, so that a stopped build never leaves half a table.
file(WRITE "${OUTPUT}.part" "${out}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
