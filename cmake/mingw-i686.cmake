# Cross build of the Windows deliverables: 32-bit PE with mingw-w64, POSIX threads, static.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
