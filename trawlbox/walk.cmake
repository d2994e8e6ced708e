# The directory walk behind SearchFile, with its directory list, file list and
# pattern matching. Windows tree only; the COM class links it.
if(DORVANE_WINDOWS)
  dorvane_library(trawlbox_walk walk.cpp folder_list.cpp lister.cpp pattern.cpp)
  target_link_libraries(trawlbox_walk PUBLIC automation ntdll)
endif()
