# Only static archives: libz.dll.a and its kind would make the .exe ask for DLLs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
