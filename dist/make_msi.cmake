# Builds the release's installer from the staged files of the archive (the
# folder "stage" in WORKDIR, as make_dist.cmake leaves it) with wixl, then
# adds what wixl cannot write: the empty key CLSID\{...}\Control of each
# control's class, as a registry row that makes the key on install and
# removes it on uninstall. The package is written beside its final name and
# moved into place only when complete.
#   cmake -DWIXL=... -DMSIBUILD=... -DWXS=... -DWORKDIR=... -DMSI=...
#         -DVERSION=... -DPRODUCT_CODE=... -P make_msi.cmake
foreach(tool WIXL MSIBUILD)
  if(NOT ${tool} OR NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "dist: ${tool} is missing (scripts/setup.sh installs wixl and msitools)")
  endif()
endforeach()
if(NOT EXISTS "${WORKDIR}/stage/Dorvane.exe")
  message(FATAL_ERROR "dist: the staged release is missing in ${WORKDIR}/stage")
endif()
file(REMOVE "${MSI}.part")
# wixl takes the files' sources relative to the folder it runs in.
execute_process(
  COMMAND "${WIXL}" -a x64 -D "Version=${VERSION}" -D "ProductCode=${PRODUCT_CODE}" -D Stage=stage
          -o "${MSI}.part" "${WXS}"
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS "${MSI}.part")
  file(REMOVE "${MSI}.part")
  message(FATAL_ERROR "dist: wixl failed (${rc}): ${out}")
endif()
set(class "CLSID\\{CF35656B-6EDF-43D3-B463-6F20D3398EEE}\\Control")
foreach(width 32 64)
  # Root 0 is HKEY_CLASSES_ROOT; the name "*" with no value: the key itself.
  execute_process(
    COMMAND "${MSIBUILD}" "${MSI}.part" -q
      "INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('ControlKey${width}', 0, '${class}', '*', 'Control${width}')"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(REMOVE "${MSI}.part")
    message(FATAL_ERROR "dist: msibuild failed (${rc}): ${out}")
  endif()
endforeach()
file(RENAME "${MSI}.part" "${MSI}")
message(STATUS "dist: ${MSI}")
