# The Windows build: the system's own folders (without platform/, whose header is then
# the SDK) linked into one GUI executable with the Windows libraries they call, the
# third-party libraries found as CMake packages (vcpkg.json names them), and the resource
# script generated from resources/resources.list. CMakePresets.json holds the set-ups.
#
# CV_WINCHECK (scripts/wincheck, mingw-w64 on Linux) stops short of the third-party
# libraries: it compiles every source and the resource script to objects and writes the
# Windows libraries of the link to windows-libraries.txt, for the script's import check.
option(CV_WINCHECK "Compile the objects and the resource script only, without the third-party libraries" OFF)
set(CV_WINCHECK_INCLUDE "" CACHE PATH "Folder of the third-party headers for CV_WINCHECK")
set(CV_EXTRA_RESOURCE_LISTS "" CACHE STRING
  "Further resource lists, such as a release's download manifests (xml 501, xml 502)")
set(CV_DEPLOYMENT_DEFINITIONS "" CACHE STRING
  "A deployment's hosts for the product configuration (CV_SCHEME, CV_WEB_HOST, CV_STATS_HOST...)")

enable_language(RC)

# The Windows libraries whose functions the system calls (besides kernel32, which every
# program links): scripts/wincheck fails when a call needs one that is not listed.
set(CV_WINDOWS_LIBRARIES user32 gdi32 comctl32 shell32 ole32 advapi32 ws2_32 iphlpapi netapi32)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0601 WINVER=0x0601)
if(MSVC)
  add_compile_options(/W3 /utf-8 /EHsc /permissive- /wd4996)
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS _WINSOCK_DEPRECATED_NO_WARNINGS)
else()
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
    -Wno-cast-function-type)
endif()
include_directories(${CMAKE_SOURCE_DIR})

# The system's own folders, entry point included.
set(CV_PART_SOURCES "")
foreach(dir app setup download net install skin lang stats sysinfo)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND CV_PART_SOURCES ${sources})
endforeach()

# The build of scripts/winjourney talks to our servers with a private CA; a release never
# reads CA files from the environment.
option(CV_TRUST_CA_VARIABLES "Trust the CA files named by CV_DOWNLOAD_CA_FILE and CV_STATS_CA_FILE (test builds)" OFF)
if(CV_TRUST_CA_VARIABLES)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/app/Main.cpp PROPERTIES
    COMPILE_DEFINITIONS CV_TRUST_CA_VARIABLES)
endif()

# Only the product configuration reads the deployment's hosts, so another deployment
# rebuilds that one file.
if(CV_DEPLOYMENT_DEFINITIONS)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/app/ClipvaneProductConfig.cpp PROPERTIES
    COMPILE_DEFINITIONS "${CV_DEPLOYMENT_DEFINITIONS}")
endif()

# The resource script, written at build time from the resource lists so that it always
# holds what the lists name.
set(cv_lists ${CMAKE_SOURCE_DIR}/resources/resources.list ${CV_EXTRA_RESOURCE_LISTS})
set(cv_rc_deps ${CMAKE_SOURCE_DIR}/resources/WriteResourceScript.cmake
  ${CMAKE_SOURCE_DIR}/resources/ResourceList.cmake ${CMAKE_SOURCE_DIR}/resources/app.manifest.in)
set(cv_has_manifest FALSE)
include(${CMAKE_SOURCE_DIR}/resources/ResourceList.cmake)
macro(cv_rc_dependency type id arg path)
  if(NOT "${type}" STREQUAL "string")
    cv_windows_resource_file(file "${type}" "${path}")
    list(APPEND cv_rc_deps "${file}")
    if("${type}" STREQUAL "xml" AND "${id}" MATCHES "^50[12]$")
      set(cv_has_manifest TRUE)
    endif()
  endif()
endmacro()
foreach(list ${cv_lists})
  list(APPEND cv_rc_deps "${list}")
  cv_foreach_resource("${list}" cv_rc_dependency)
endforeach()
if(NOT cv_has_manifest)
  message(WARNING "No resource list names a download manifest (xml 501, xml 502): the setup "
    "will show its error page instead of downloading. See README, Configuring a deployment.")
endif()
set(CV_RESOURCE_SCRIPT ${CMAKE_BINARY_DIR}/clipvane.rc)
add_custom_command(OUTPUT ${CV_RESOURCE_SCRIPT}
  COMMAND ${CMAKE_COMMAND} "-DRESOURCE_LISTS=${cv_lists}" -DOUTPUT=${CV_RESOURCE_SCRIPT}
    -DPRODUCT=Clipvane -DEXECUTABLE=clipvane-setup.exe
    -P ${CMAKE_SOURCE_DIR}/resources/WriteResourceScript.cmake
  DEPENDS ${cv_rc_deps}
  COMMENT "Writing the resource script"
  VERBATIM)
# The script's text stays the same when only a file it includes changed (a release's
# manifest, a bitmap), and windres writes no dependency file: the compiled script depends
# on those files itself.
set_source_files_properties(${CV_RESOURCE_SCRIPT} PROPERTIES OBJECT_DEPENDS "${cv_rc_deps}")

if(CV_WINCHECK)
  include_directories(SYSTEM ${CV_WINCHECK_INCLUDE})
  add_library(cv_windows_objects OBJECT ${CV_PART_SOURCES} ${CV_RESOURCE_SCRIPT})
  string(REPLACE ";" "\n" cv_library_lines "${CV_WINDOWS_LIBRARIES}")
  file(WRITE ${CMAKE_BINARY_DIR}/windows-libraries.txt "${cv_library_lines}\n")
  return()
endif()

if(NOT MSVC)
  # mingw-w64 links the libraries that scripts/winbuild builds: static, with the static
  # C and C++ runtimes.
  set(Boost_USE_STATIC_LIBS ON)
  set(Boost_USE_STATIC_RUNTIME ON)
  set(OPENSSL_USE_STATIC_LIBS ON)
endif()
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Boost REQUIRED COMPONENTS thread date_time)
find_package(cJSON CONFIG REQUIRED)
find_package(libzip CONFIG REQUIRED)

add_executable(clipvane-setup WIN32 ${CV_PART_SOURCES} ${CV_RESOURCE_SCRIPT})
target_link_libraries(clipvane-setup PRIVATE CURL::libcurl OpenSSL::SSL OpenSSL::Crypto
  Boost::thread Boost::date_time Boost::headers cjson libzip::zip ${CV_WINDOWS_LIBRARIES})
if(MSVC)
  # The resource script carries the application manifest.
  target_link_options(clipvane-setup PRIVATE /MANIFEST:NO)
else()
  target_link_options(clipvane-setup PRIVATE -municode -static)
endif()

# The Windows stand-ins of the setup's peers, for scripts/winjourney.
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/windows-peers ${CMAKE_BINARY_DIR}/windows-peers)
