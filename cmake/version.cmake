# The release's version, in one place: the version resources of Dorvane.exe,
# both Trawlbox.ocx files and jetdump.exe, the tools' --version lines, the
# names of the release archive and the installer, and the installer's product
# version take it from here. Windows Installer compares only the first three
# fields, so a new release raises MAJOR, MINOR or PATCH, never BUILD alone.
set(DORVANE_VERSION_MAJOR 1)
set(DORVANE_VERSION_MINOR 0)
set(DORVANE_VERSION_PATCH 0)
set(DORVANE_VERSION_BUILD 4)
set(DORVANE_VERSION "${DORVANE_VERSION_MAJOR}.${DORVANE_VERSION_MINOR}.${DORVANE_VERSION_PATCH}.${DORVANE_VERSION_BUILD}")
# Resource form: 1,0,0,4; text form: 1.00.0004 (minor in two digits, build in four).
set(DORVANE_VERSION_COMMAS "${DORVANE_VERSION_MAJOR},${DORVANE_VERSION_MINOR},${DORVANE_VERSION_PATCH},${DORVANE_VERSION_BUILD}")
string(LENGTH "${DORVANE_VERSION_MINOR}" _len)
set(_minor "${DORVANE_VERSION_MINOR}")
if(_len LESS 2)
  set(_minor "0${_minor}")
endif()
set(_build "000${DORVANE_VERSION_BUILD}")
string(LENGTH "${_build}" _len)
math(EXPR _from "${_len} - 4")
string(SUBSTRING "${_build}" ${_from} 4 _build)
set(DORVANE_VERSION_TEXT "${DORVANE_VERSION_MAJOR}.${_minor}.${_build}")
unset(_len)
unset(_minor)
unset(_build)
unset(_from)

# The same number for the programs' code: dorvane/version.h in the build tree,
# for every target that links dorvane_version (the tools' --version lines).
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/dorvane/version.h @ONLY)
add_library(dorvane_version INTERFACE)
target_include_directories(dorvane_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# dorvane_version_resource(<target> DESCRIPTION <text> FILE <name> [DLL])
# gives a Windows program of the release its version resource: the version
# above, the maker's company name, the product "Dorvane", and the file's own
# description, internal name (FILE without its extension) and file name.
set(DORVANE_VERSION_RC_IN ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)
function(dorvane_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DLL" "DESCRIPTION;FILE" "")
  if(NOT arg_DESCRIPTION OR NOT arg_FILE OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "dorvane_version_resource(${target}): DESCRIPTION and FILE only")
  endif()
  set(VERSION_DESCRIPTION "${arg_DESCRIPTION}")
  set(VERSION_FILE "${arg_FILE}")
  get_filename_component(VERSION_INTERNAL_NAME "${arg_FILE}" NAME_WE)
  if(arg_DLL)
    set(VERSION_FILE_TYPE VFT_DLL)
  else()
    set(VERSION_FILE_TYPE VFT_APP)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${DORVANE_VERSION_RC_IN} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
