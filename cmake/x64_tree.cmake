# The 64-bit tree: Trawlbox.ocx as PE32+ into bin/x64, with the control's
# tests and its walk benchmark, built by the x86_64 cross compiler from the
# same sources. It is a tree of its own (x64/ in this one), built whenever
# this tree is, and its tests are part of this tree's test run.
include(ExternalProject)
set(DORVANE_X64_TREE ${CMAKE_BINARY_DIR}/x64)
ExternalProject_Add(trawlbox_x64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${DORVANE_X64_TREE}
  PREFIX ${CMAKE_BINARY_DIR}/x64-steps
  CMAKE_ARGS
    # (the toolchain file counts only when the tree is first configured)
    --no-warn-unused-cli
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DDORVANE_BIN_DIR=${DORVANE_BIN_DIR}/x64
    -DDORVANE_SHARED_DIR=${DORVANE_SHARED_DIR}
    # The 32-bit control, for the tests that register both side by side.
    -DTRAWLBOX_OCX_X86=${DORVANE_BIN_DIR}/Trawlbox.ocx
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  # The side-by-side tests in the 64-bit tree use the 32-bit control.
  DEPENDS Trawlbox)
file(WRITE ${CMAKE_BINARY_DIR}/x64_tests.cmake "subdirs(\"${DORVANE_X64_TREE}\")\n")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/x64_tests.cmake)
