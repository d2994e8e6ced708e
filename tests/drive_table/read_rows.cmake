# cmake -DROWS="<test> <letters> <turn> <options> ..." -P read_rows.cmake
# Reads the drive table of the Windows tests with the rows given added,
# and prints each test of the rows with its letters and options.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/test_drives.cmake)
separate_arguments(rows UNIX_COMMAND "${ROWS}")
dorvane_read_test_drives(${DORVANE_TEST_DRIVES} ${rows})
list(LENGTH rows cells)
math(EXPR last "${cells} - 1")
foreach(i RANGE 0 ${last} 4)
  list(GET rows ${i} test)
  string(REPLACE ";" "," options "${DORVANE_TEST_DRIVE_OPTIONS_${test}}")
  message("${test}: ${DORVANE_TEST_DRIVES_${test}} ${options}")
endforeach()
