# Runs search_client.vbs under Wine's cscript on a folder tree made for it on
# the prefix's C: drive, and removes the tree whatever the outcome.
# The script checks that it runs as a process of ARCH (x86 or AMD64), so that
# the 64-bit tree's run is known to be Wine's 64-bit VBScript.
#   cmake -DWINE_RUN=... -DPREFIX=... -DSCRIPT=... -DANSWERER=... -DARCH=... -P run_cscript.cmake
string(RANDOM LENGTH 8 ALPHABET 0123456789abcdef tag)
set(name "trawlbox-vbs-${tag}")
set(root "${PREFIX}/drive_c/${name}")
file(REMOVE_RECURSE "${root}")
foreach(dir "" A B B/Deep Empty Docs)
  file(MAKE_DIRECTORY "${root}/${dir}")
endforeach()
foreach(f A/a.txt B/b.txt B/Deep/d.txt top.txt top.doc Docs/r.rtf Docs/w.doc Docs/x.docx Docs/n.txt)
  file(WRITE "${root}/${f}" "")
endforeach()
# Names ending in "." or " " beside their twins, made here as a Linux-side
# share would hold them.
set(exact "${root}-exact")
file(REMOVE_RECURSE "${exact}")
foreach(dir "" "trail." both "both." "sp ")
  file(MAKE_DIRECTORY "${exact}/${dir}")
endforeach()
foreach(f "trail./t.txt" both/inside.txt "both./dotonly.txt" "sp /s.txt" report "report." "notes ")
  file(WRITE "${exact}/${f}" "")
endforeach()

string(REPLACE "/" "\\" script_win "Z:${SCRIPT}")
string(REPLACE "/" "\\" answerer_win "Z:${ANSWERER}")
execute_process(
  COMMAND ${WINE_RUN} cscript //nologo "${script_win}" "C:\\${name}" "${answerer_win}" "${ARCH}" "C:\\${name}-exact"
          "C:\\trawlbox-big\\many" "C:\\trawlbox-big\\wide"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 240)
file(REMOVE_RECURSE "${root}" "${exact}" "${root}-answers.txt" "${root}-answers-big.txt")
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "ALL PASSED" OR out MATCHES "FAIL")
  message(FATAL_ERROR "cscript client failed (exit ${rc})\n${err}")
endif()
