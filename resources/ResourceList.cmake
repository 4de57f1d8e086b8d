# The one reader of resource lists. Each line of a list is
#   <type> <id> <file>      a file under the list's folder ("txt", "xml", "#2" ...)
#   string <id> <text>      a string resource
# Blank lines and lines starting with '#' followed by a blank are comments.
#
# cv_foreach_resource(<list> <callback>) calls the macro or function <callback> with
# (type id argument path) for every resource line, path being the argument taken as a file
# beside the list. It is a macro so that a macro callback can add to its caller's variables.
macro(cv_foreach_resource cv_list cv_callback)
  get_filename_component(_cvr_dir "${cv_list}" DIRECTORY)
  file(STRINGS "${cv_list}" _cvr_lines)
  foreach(_cvr_line IN LISTS _cvr_lines)
    if(_cvr_line MATCHES "^[ \t]*$" OR _cvr_line MATCHES "^# ")
      continue()
    endif()
    if(NOT _cvr_line MATCHES "^([^ \t]+)[ \t]+([0-9]+)[ \t]+(.*)$")
      message(FATAL_ERROR "${cv_list}: bad resource line: ${_cvr_line}")
    endif()
    cmake_language(CALL ${cv_callback} "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}"
      "${_cvr_dir}/${CMAKE_MATCH_3}")
  endforeach()
endmacro()

# The file a resource of the Windows build is made from: bitmaps and icons come from the
# BMP and ICO files drawn beside the PNG that the stand-in's table holds.
function(cv_windows_resource_file out type path)
  if(type STREQUAL "#2")
    string(REGEX REPLACE "\\.png$" ".bmp" path "${path}")
  elseif(type STREQUAL "#14")
    string(REGEX REPLACE "\\.png$" ".ico" path "${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
