# Cross build of the 64-bit Trawlbox.ocx and its tests: PE32+ with mingw-w64,
# POSIX threads, static, like the 32-bit tree.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
