# TarvikExport.exe: the exporter the viewer starts for its Export command (and
# a command-line tool), on the data file library.  The file name is the one
# the viewer starts it by; the target is named without the dot, which CMake
# would take for a file where a target is meant.
set(_tarvik_export_dir ${CMAKE_CURRENT_LIST_DIR}/../tarvik_export)
if(TARGET tavio)
  orvela_program(tarvik_export
                 SOURCES ${_tarvik_export_dir}/tarvik_export.cpp ${_tarvik_export_dir}/export_options.cpp
                         ${_tarvik_export_dir}/output_file.cpp ${_tarvik_export_dir}/text_export.cpp
                 LINK tavio_tools_common orvela_tool_support tavio orvela_platform)
  set_target_properties(tarvik_export PROPERTIES OUTPUT_NAME "TarvikExport.exe")
  # The platform's folder before the tool support's, one of which has a
  # file_io.h of its own (the container library's).
  target_include_directories(tarvik_export BEFORE PRIVATE ${_tarvik_export_dir} ${PROJECT_SOURCE_DIR}/platform)
  orvela_manual_page(tarvik_export DESCRIPTION "export a range of sample sets of a recording as text or as a recording")
  if(TARGET kepr)
    add_dependencies(tarvik_export kepr)
  endif()

  orvela_test(tarvik_export_test SOURCES ${_tarvik_export_dir}/tests/tarvik_export_test.cpp
                                         ${_tarvik_export_dir}/export_options.cpp
              LINK orvela_tool_support tavio)
  if(TARGET tarvik_export_test)
    target_include_directories(tarvik_export_test PRIVATE ${_tarvik_export_dir} ${PROJECT_SOURCE_DIR}/datafile
                                                          ${PROJECT_SOURCE_DIR}/platform
                                                          ${PROJECT_SOURCE_DIR}/container)
    add_dependencies(tarvik_export_test tarvik_export)
  endif()
endif()
