# tavio-info and tavio-translate: command-line tools over the data file library.
set(TAVIO_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tavio_tools)
find_package(Threads REQUIRED)
# What both tools share: opening the source with a message that says why it
# cannot be read, and the checks of the container library and sensor file.
add_library(tavio_tools_common STATIC ${TAVIO_TOOLS_DIR}/source_file.cpp ${TAVIO_TOOLS_DIR}/library_checks.cpp)
target_include_directories(tavio_tools_common PUBLIC ${TAVIO_TOOLS_DIR})
target_link_libraries(tavio_tools_common PUBLIC orvela_tool_support tavio eu orvela_platform)

orvela_program(tavio-info SOURCES ${TAVIO_TOOLS_DIR}/tavio_info.cpp LINK tavio_tools_common)
orvela_program(tavio-translate SOURCES ${TAVIO_TOOLS_DIR}/tavio_translate.cpp
               ${TAVIO_TOOLS_DIR}/translation_warnings.cpp ${TAVIO_TOOLS_DIR}/translation_progress.cpp
               LINK tavio_tools_common Threads::Threads)
orvela_manual_page(tavio-info DESCRIPTION "describe a recorded data file or KEPR container")
orvela_manual_page(tavio-translate DESCRIPTION "translate a recorded data file or KEPR container into another format")
foreach(tool tavio-info tavio-translate)
  if(TARGET kepr)
    add_dependencies(${tool} kepr)
  endif()
endforeach()

orvela_test(tavio_tools_test SOURCES ${TAVIO_TOOLS_DIR}/tests/tavio_tools_test.cpp LINK tavio util)
if(TARGET tavio_tools_test)
  target_include_directories(tavio_tools_test PRIVATE ${PROJECT_SOURCE_DIR}/datafile ${PROJECT_SOURCE_DIR}/platform
                                                      ${CMAKE_CURRENT_LIST_DIR}/../tool_support/tests)
  target_compile_definitions(tavio_tools_test PRIVATE ORVELA_VERSION="${PROJECT_VERSION}")
  add_dependencies(tavio_tools_test tavio-info tavio-translate kepr)
endif()
