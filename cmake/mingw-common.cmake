# Shared part of the mingw-w64 toolchain files; MINGW_TRIPLET names the target.
# CV_WIN_PREFIX (the library prefix scripts/winbuild builds) is searched before the
# cross compiler's own root, and there only static archives are taken, so that the
# .exe carries its libraries instead of asking for their DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CV_WIN_PREFIX "" CACHE PATH "Prefix of the static Windows libraries (scripts/winbuild)")
# try_compile projects see the setting too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CV_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${CV_WIN_PREFIX} /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(CV_WIN_PREFIX)
  # The platform file sets the library suffixes after this file runs; a project include
  # runs after it.
  set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/mingw-static-libraries.cmake)
endif()
