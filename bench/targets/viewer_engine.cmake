# The viewer engine on 1 GiB recordings: the first load against a plain read
# of the same file, the cache, Cancel, scroll steps and zoom, with the
# viewer's own progressbar procedure from gd.tcl; bench/viewer_engine/run.sh
# prints the ratios.
if(TARGET trendel_engine)
  orvela_benchmark(viewer_engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/viewer_engine/viewer_engine_bench.cpp
                   LINK trendel_engine)
  if(TARGET viewer_engine_bench)
    target_compile_definitions(viewer_engine_bench PRIVATE
                               VIEWER_GD_SCRIPT="${PROJECT_SOURCE_DIR}/viewer/scripts/gd.tcl")
  endif()
endif()
# The measuring commands on 1 GiB recordings by kind of channel;
# bench/viewer_engine/measure.sh prints the figures.
if(TARGET trendel_engine)
  orvela_benchmark(viewer_measure_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/viewer_engine/measure_bench.cpp
                   LINK trendel_engine)
endif()
