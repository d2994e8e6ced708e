# The database writer: library jet_writer, the tool mkadodemo, and the
# sample database ADODEMO.MDB beside the Windows deliverables.
dorvane_library(jet_writer writer_values.cpp writer_rows.cpp writer_pages.cpp writer.cpp)

add_executable(mkadodemo mkadodemo.cpp)
target_link_libraries(mkadodemo PRIVATE jet_writer dorvane_version)
if(DORVANE_WINDOWS)
  target_link_options(mkadodemo PRIVATE -municode -static)
  # ADODEMO.MDB is made by the native tree's mkadodemo when there is one,
  # else by the Windows build under Wine; the bytes are the same either way.
  set(adodemo ${DORVANE_BIN_DIR}/ADODEMO.MDB)
  if(DORVANE_NATIVE_TOOLS)
    add_custom_command(OUTPUT ${adodemo}
      COMMAND ${DORVANE_NATIVE_TOOLS}/mkadodemo ${adodemo}
      DEPENDS ${DORVANE_NATIVE_TOOLS}/mkadodemo
      COMMENT "Writing ADODEMO.MDB" VERBATIM)
  else()
    add_custom_command(OUTPUT ${adodemo}
      COMMAND ${DORVANE_WINE_RUN} $<TARGET_FILE:mkadodemo> ${adodemo}
      DEPENDS mkadodemo
      COMMENT "Writing ADODEMO.MDB under Wine" VERBATIM)
  endif()
  add_custom_target(adodemo_mdb ALL DEPENDS ${adodemo})
else()
  dorvane_deliverable(mkadodemo)
endif()
