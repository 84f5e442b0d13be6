# What the command-line tools share: their command lines, progress lines, the
# look at a file before the data file library reads it, and the library's
# result codes as text.
add_library(orvela_tool_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_checks.cpp)
# The result-code tables are header only; nothing of the libraries is linked.
target_include_directories(orvela_tool_support PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/datafile
                                                      ${PROJECT_SOURCE_DIR}/container ${PROJECT_SOURCE_DIR}/platform)
target_compile_definitions(orvela_tool_support PRIVATE ORVELA_VERSION="${PROJECT_VERSION}")
