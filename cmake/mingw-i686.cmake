# Cross-compiling for 32-bit Windows with mingw-w64 (Debian's g++-mingw-w64-i686-posix),
# as scripts/wincheck and scripts/winbuild do.
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
