# Writes the Windows resource script of the executable from resource lists, so that the
# Windows build carries exactly the resources that the stand-in's table holds:
#   <type> <id> <file>   "txt" and "xml" become user-defined types TXT and XML, "#5"
#                        a DIALOGEX statement from the template's source form, "#2" a
#                        BITMAP of the BMP file beside the PNG, "#14" an ICON of the ICO
#                        file beside it, any other "#<n>" a resource of numeric type n
#   string <id> <text>   an entry of the string table
# It adds the application manifest and the version resource, whose version is the first
# word of the version text (the "txt" resource 503).
# Called in script mode:
#   cmake -DRESOURCE_LISTS="a.list;b.list" -DOUTPUT=x.rc -DPRODUCT=Clipvane -DEXECUTABLE=x.exe
#         -P WriteResourceScript.cmake
# Paths in a list are relative to the list's folder.

function(cv_rc_text out text)
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(cv_rc_file out path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "resource file missing: ${path}")
  endif()
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()

# A dialog template's source form: "dialog x y w h", "style ...", "caption \"...\"",
# "font size \"face\"", "control \"text\" id class style x y w h"; "# " lines are comments.
function(cv_rc_dialog out id path)
  file(STRINGS "${path}" lines)
  set(head "")
  set(body "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^# " OR line MATCHES "^[ \t]*$")
      continue()
    elseif(line MATCHES "^dialog[ \t]+(-?[0-9]+)[ \t]+(-?[0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)$")
      set(rect "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}")
    elseif(line MATCHES "^style[ \t]+(.+)$")
      string(APPEND head "STYLE ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^caption[ \t]+(\".*\")$")
      string(APPEND head "CAPTION ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^font[ \t]+([0-9]+)[ \t]+(\".*\")$")
      string(APPEND head "FONT ${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, 0, 0, 0x1\n")
    elseif(line MATCHES "^control[ \t]+(\"[^\"]*\")[ \t]+(-?[0-9]+)[ \t]+([A-Za-z0-9_]+)[ \t]+([A-Z0-9_|]+)[ \t]+(-?[0-9]+)[ \t]+(-?[0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)$")
      string(APPEND body "    CONTROL ${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, \"${CMAKE_MATCH_3}\", "
        "${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}, ${CMAKE_MATCH_7}, ${CMAKE_MATCH_8}\n")
    else()
      message(FATAL_ERROR "${path}: bad template line: ${line}")
    endif()
  endforeach()
  if(NOT rect)
    message(FATAL_ERROR "${path}: no dialog line")
  endif()
  set(${out} "${id} DIALOGEX ${rect}\n${head}BEGIN\n${body}END\n\n" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ResourceList.cmake)

set(resources "")
set(strings "")
set(version "")
macro(cv_rc_resource type id arg path)
  if("${type}" STREQUAL "string")
    cv_rc_text(text "${arg}")
    string(APPEND strings "    ${id}, ${text}\n")
  elseif("${type}" STREQUAL "#5")
    cv_rc_dialog(dialog ${id} "${path}")
    string(APPEND resources "${dialog}")
  elseif("${type}" STREQUAL "#2" OR "${type}" STREQUAL "#14")
    if("${type}" STREQUAL "#2")
      set(keyword BITMAP)
    else()
      set(keyword ICON)
    endif()
    cv_windows_resource_file(image "${type}" "${path}")
    cv_rc_file(file "${image}")
    string(APPEND resources "${id} ${keyword} ${file}\n")
  elseif("${type}" MATCHES "^#([0-9]+)$")
    set(number "${CMAKE_MATCH_1}")
    cv_rc_file(file "${path}")
    string(APPEND resources "${id} ${number} ${file}\n")
  elseif("${type}" MATCHES "^[A-Za-z][A-Za-z0-9_]*$")
    # Named types are upper case in a resource file; the loader looks them up so.
    string(TOUPPER "${type}" name)
    cv_rc_file(file "${path}")
    string(APPEND resources "${id} ${name} ${file}\n")
    if(name STREQUAL "TXT" AND "${id}" STREQUAL "503")
      file(READ "${path}" text)
      string(REGEX MATCH "^[0-9]+(\\.[0-9]+)*" version "${text}")
    endif()
  else()
    message(FATAL_ERROR "unknown resource type: ${type}")
  endif()
endmacro()
foreach(list IN LISTS RESOURCE_LISTS)
  cv_foreach_resource("${list}" cv_rc_resource)
endforeach()

if(NOT version)
  set(version 0.0.0.0)
endif()
string(REPLACE "." ";" parts "${version}")
list(LENGTH parts count)
while(count LESS 4)
  list(APPEND parts 0)
  math(EXPR count "${count} + 1")
endwhile()
list(SUBLIST parts 0 4 parts)
list(JOIN parts ", " binaryVersion)
list(JOIN parts "." version)

get_filename_component(outDir "${OUTPUT}" DIRECTORY)
get_filename_component(outName "${OUTPUT}" NAME_WE)
set(manifest "${outDir}/${outName}.manifest")
configure_file("${CMAKE_CURRENT_LIST_DIR}/app.manifest.in" "${manifest}.tmp" @ONLY)
file(COPY_FILE "${manifest}.tmp" "${manifest}" ONLY_IF_DIFFERENT)
file(REMOVE "${manifest}.tmp")

set(rc "// Generated from the resource lists; do not edit.\n")
string(APPEND rc "#include <windows.h>\n#include <commctrl.h>\n\nLANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n\n")
string(APPEND rc "1 24 \"${manifest}\"\n\n")
string(APPEND rc "${resources}\n")
if(strings)
  string(APPEND rc "STRINGTABLE\nBEGIN\n${strings}END\n\n")
endif()
string(APPEND rc "VS_VERSION_INFO VERSIONINFO
FILEVERSION ${binaryVersion}
PRODUCTVERSION ${binaryVersion}
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
    BLOCK \"StringFileInfo\"
    BEGIN
        BLOCK \"040904b0\"
        BEGIN
            VALUE \"FileDescription\", \"${PRODUCT} Installer\"
            VALUE \"FileVersion\", \"${version}\"
            VALUE \"InternalName\", \"${EXECUTABLE}\"
            VALUE \"OriginalFilename\", \"${EXECUTABLE}\"
            VALUE \"ProductName\", \"${PRODUCT}\"
            VALUE \"ProductVersion\", \"${version}\"
        END
    END
    BLOCK \"VarFileInfo\"
    BEGIN
        VALUE \"Translation\", 0x0409, 1200
    END
END
")
file(WRITE "${OUTPUT}.tmp" "${rc}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
