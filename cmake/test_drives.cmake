# The drive letters of the Windows tests, all of them here: a test declared
# with DRIVES (dorvane_wine_test) runs under tests/support/with_drives.sh with
# its row's letters and options. Tests of one prefix run side by side, so a
# letter stands in one row only; the rows of one turn (the name of the lock
# that makes their runs take turns in a prefix of their own) may share
# letters among themselves. C: and Z: are the prefix's own; a capital letter
# is an empty CD drive, for a prefix of its own only (--only).
#
#   test                      letters  turn               options
set(DORVANE_TEST_DRIVES
  main_window_big_search      h        -                  -
  actions_exact_names         k        -                  -
  saved_paths_full_volume     l        -                  -
  e2e                         m        -                  --new-session,--link-out
  actions                     n        -                  -
  database_e2e                o        -                  --new-session,--link-out
  files_e2e                   p        -                  --new-session,--link-out
  main_window_forms_en_US     q        -                  -
  main_window_forms_de_DE     r        -                  -
  walk_env                    y        -                  -
  all_drives_three            e        all_drives_prefix  --only
  all_drives_six              defg     all_drives_prefix  --only
  all_drives_component        d        all_drives_prefix  --only
  all_drives_unreadable       De       all_drives_prefix  --only
)

# Reads a table of rows as above: DORVANE_TEST_DRIVES_<test> holds a row's
# letters, DORVANE_TEST_DRIVE_OPTIONS_<test> its options. Stops the
# configuration at a row that is not well formed, a test named twice, or a
# letter taken twice.
function(dorvane_read_test_drives)
  set(rows ${ARGN})
  list(LENGTH rows cells)
  math(EXPR rest "${cells} % 4")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "cmake/test_drives.cmake: each row is a test, its letters, its turn and its options")
  endif()
  math(EXPR last "${cells} - 1")
  foreach(i RANGE 0 ${last} 4)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    math(EXPR m "${i} + 3")
    list(GET rows ${i} test)
    list(GET rows ${j} letters)
    list(GET rows ${k} turn)
    list(GET rows ${m} options)
    if(NOT letters MATCHES "^[d-yD-Y]+$")
      message(FATAL_ERROR "cmake/test_drives.cmake: ${test} takes \"${letters}\", the letters are d to y")
    endif()
    if(DEFINED letters_of_${test})
      message(FATAL_ERROR "cmake/test_drives.cmake: ${test} has two rows")
    endif()
    set(letters_of_${test} ${letters})
    if(options STREQUAL "-")
      set(options)
    else()
      string(REPLACE "," ";" options "${options}")
    endif()
    foreach(option ${options})
      if(NOT option MATCHES "^--(only|new-session|link-out)$")
        message(FATAL_ERROR "cmake/test_drives.cmake: ${test} has the option ${option}; "
          "tests/support/with_drives.sh knows --only, --new-session and --link-out")
      endif()
    endforeach()
    if(letters MATCHES "[D-Y]" AND NOT "--only" IN_LIST options)
      message(FATAL_ERROR "cmake/test_drives.cmake: ${test} takes a CD drive (${letters}); "
        "a capital letter is for a prefix of the test's own (--only)")
    endif()
    string(TOLOWER ${letters} lower)
    string(LENGTH ${lower} count)
    math(EXPR end "${count} - 1")
    foreach(n RANGE 0 ${end})
      string(SUBSTRING ${lower} ${n} 1 letter)
      if(DEFINED holder_${letter})
        set(other ${holder_${letter}})
        if(test STREQUAL other)
          message(FATAL_ERROR "cmake/test_drives.cmake: ${test} takes drive ${letter}: twice")
        endif()
        if(turn STREQUAL "-" OR NOT turn STREQUAL turn_of_${other})
          message(FATAL_ERROR "cmake/test_drives.cmake: drive ${letter}: is taken by ${other} and by ${test}; "
            "tests of one prefix run side by side, so each needs letters of its own")
        endif()
      else()
        set(holder_${letter} ${test})
      endif()
    endforeach()
    set(turn_of_${test} ${turn})
    set(DORVANE_TEST_DRIVES_${test} ${letters} PARENT_SCOPE)
    set(DORVANE_TEST_DRIVE_OPTIONS_${test} ${options} PARENT_SCOPE)
  endforeach()
endfunction()

# The command that runs COMMAND... with the drives of <test>'s row, into <var>.
function(dorvane_with_test_drives var test)
  if(NOT DEFINED DORVANE_TEST_DRIVES_${test})
    message(FATAL_ERROR "dorvane_wine_test(${test}): DRIVES, but cmake/test_drives.cmake has no row for it")
  endif()
  set(${var} ${CMAKE_SOURCE_DIR}/tests/support/with_drives.sh ${DORVANE_TEST_DRIVE_OPTIONS_${test}}
    ${DORVANE_TEST_DRIVES_${test}} -- ${ARGN} PARENT_SCOPE)
endfunction()

dorvane_read_test_drives(${DORVANE_TEST_DRIVES})
