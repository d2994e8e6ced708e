# Stages the release's files and packs them into ZIP, at the archive's top
# level, so that unpacking into a drive's root puts Dorvane.exe there, as the
# program asks. The archive is written beside its final name and moved into
# place only when complete.
#   cmake -DZIP=... -DSTAGE=... -DBIN=... -DREADME=... -DAGREEMENT_TOOL=...
#         [-DAGREEMENT_RUNNER=wine-run] -P make_dist.cmake
if(NOT AGREEMENT_TOOL OR NOT EXISTS "${AGREEMENT_TOOL}")
  message(FATAL_ERROR "dist: agreement_text, which writes the licence, is missing (${AGREEMENT_TOOL})")
endif()
find_program(ZIP_TOOL zip)
if(NOT ZIP_TOOL)
  message(FATAL_ERROR "dist: zip is missing (scripts/setup.sh installs it)")
endif()
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/x64")
foreach(name Dorvane.exe Trawlbox.ocx jetdump.exe ADODEMO.MDB)
  if(NOT EXISTS "${BIN}/${name}")
    message(FATAL_ERROR "dist: ${BIN}/${name} is missing")
  endif()
  file(COPY "${BIN}/${name}" DESTINATION "${STAGE}")
endforeach()
if(NOT EXISTS "${BIN}/x64/Trawlbox.ocx")
  message(FATAL_ERROR "dist: ${BIN}/x64/Trawlbox.ocx is missing")
endif()
file(COPY "${BIN}/x64/Trawlbox.ocx" DESTINATION "${STAGE}/x64")
# Texts with CR LF line ends, for Notepad.
file(READ "${README}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${STAGE}/README.txt" "${text}")
execute_process(COMMAND ${AGREEMENT_RUNNER} "${AGREEMENT_TOOL}" "${STAGE}/LICENCE.txt" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dist: writing the licence failed")
endif()
get_filename_component(dir "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${ZIP}.part")
# -X: no Unix owners or extra attributes, only what Windows' own unpacker reads.
execute_process(
  COMMAND "${ZIP_TOOL}" -q -X "${ZIP}.part" Dorvane.exe Trawlbox.ocx x64/Trawlbox.ocx jetdump.exe ADODEMO.MDB
          README.txt LICENCE.txt
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${ZIP}.part")
  message(FATAL_ERROR "dist: zip failed (${rc})")
endif()
file(RENAME "${ZIP}.part" "${ZIP}")
message(STATUS "dist: ${ZIP}")
