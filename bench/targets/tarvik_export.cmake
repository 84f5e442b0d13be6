# Speed of the exporter TarvikExport.exe against copying the same bytes
# (binary) and in values per second (text).
if(TARGET tavio AND TARGET tarvik_export)
  orvela_benchmark(tarvik_export_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tarvik_export_bench.cpp
                   LINK tavio orvela_platform)
  if(TARGET tarvik_export_bench)
    target_include_directories(tarvik_export_bench PRIVATE ${PROJECT_SOURCE_DIR}/datafile
                                                           ${PROJECT_SOURCE_DIR}/platform)
    add_dependencies(tarvik_export_bench tarvik_export)
  endif()
endif()
