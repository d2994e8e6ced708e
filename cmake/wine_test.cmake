# Windows tests under Wine, each declared in one call:
#
#   dorvane_wine_test(<name> COMMAND <program> <arguments>...
#     [WINE]                   the program runs through the build's wine-run
#     [DRIVES]                 with the drives of the test's row in
#                              cmake/test_drives.cmake, each on a new empty
#                              folder for the run (tests/support/with_drives.sh)
#     [LOCALE <locale>]        LANG and LC_ALL are <locale>.UTF-8 (en_US, de_DE, C)
#     [TEST_LOCALE]            and DORVANE_TEST_LOCALE=<locale>, for the test's own
#                              expectations of that locale's formats
#     [PREFIX <folder>]        WINEPREFIX=<folder> whoever starts the test
#     [ENVIRONMENT <var=value>...]
#     [LOCKS <resource>...]    what no other test may use at the same time
#     [NEEDS <fixture>...]     what must be set up first
#     [SETS_UP <fixture>] [CLEANS_UP <fixture>]
#     [TIMEOUT <seconds>])
#
# In the 64-bit tree (DORVANE_TEST_PREFIX x64.) the name, the locks and the
# fixtures get the tree's prefix, so that its tests, which run in a Wine
# prefix of their own, never wait for the 32-bit ones; and every test there
# needs that prefix made first (DORVANE_PREFIX_FIXTURE).

# The prefix of the runs under the second locale (made by tests/main_window):
# two locales at once in one prefix disturb each other's formats.
set(DORVANE_SECOND_LOCALE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-de_DE)

include(${CMAKE_CURRENT_LIST_DIR}/test_drives.cmake)

function(dorvane_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINE;TEST_LOCALE;DRIVES"
    "LOCALE;PREFIX;SETS_UP;CLEANS_UP;TIMEOUT" "COMMAND;ENVIRONMENT;LOCKS;NEEDS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_COMMAND)
    message(FATAL_ERROR "dorvane_wine_test(${name}): a COMMAND and known options only, not: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_TEST_LOCALE AND NOT arg_LOCALE)
    message(FATAL_ERROR "dorvane_wine_test(${name}): TEST_LOCALE without a LOCALE")
  endif()

  set(command ${arg_COMMAND})
  if(arg_WINE)
    list(PREPEND command ${DORVANE_WINE_RUN})
  endif()
  if(arg_DRIVES)
    dorvane_with_test_drives(command ${name} ${command})
  endif()

  set(env)
  if(DEFINED arg_LOCALE)
    list(APPEND env LANG=${arg_LOCALE}.UTF-8 LC_ALL=${arg_LOCALE}.UTF-8)
    if(arg_TEST_LOCALE)
      list(APPEND env DORVANE_TEST_LOCALE=${arg_LOCALE})
    endif()
  endif()
  if(DEFINED arg_PREFIX)
    list(APPEND env WINEPREFIX=${arg_PREFIX})
  endif()
  list(APPEND env ${arg_ENVIRONMENT})

  set(locks ${arg_LOCKS})
  set(needs ${arg_NEEDS})
  set(sets_up ${arg_SETS_UP})
  set(cleans_up ${arg_CLEANS_UP})
  foreach(names locks needs sets_up cleans_up)
    list(TRANSFORM ${names} PREPEND "${DORVANE_TEST_PREFIX}")
  endforeach()
  list(APPEND needs ${DORVANE_PREFIX_FIXTURE})
  set(timeout ${arg_TIMEOUT})

  set(test ${DORVANE_TEST_PREFIX}${name})
  add_test(NAME ${test} COMMAND ${command})
  # One property at a time: a list value cannot stand in a list of properties.
  foreach(pair "ENVIRONMENT;env" "RESOURCE_LOCK;locks" "FIXTURES_REQUIRED;needs"
      "FIXTURES_SETUP;sets_up" "FIXTURES_CLEANUP;cleans_up" "TIMEOUT;timeout")
    list(GET pair 0 property)
    list(GET pair 1 variable)
    if(${variable})
      set_tests_properties(${test} PROPERTIES ${property} "${${variable}}")
    endif()
  endforeach()
endfunction()
