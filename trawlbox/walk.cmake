# The directory walk behind SearchFile, with its directory list, file list and
# pattern matching. Windows tree only; the COM class links it.
if(DORVANE_WINDOWS)
  add_library(trawlbox_walk STATIC
    ${CMAKE_CURRENT_LIST_DIR}/walk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/folder_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lister.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pattern.cpp)
  target_include_directories(trawlbox_walk PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(trawlbox_walk PUBLIC automation)
endif()
