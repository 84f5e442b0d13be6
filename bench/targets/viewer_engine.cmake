# The viewer engine on 1 GiB recordings: full computation against a plain
# read, the cache, zoom and draw; bench/viewer_engine/run.sh prints the ratios.
if(TARGET trendel_engine)
  orvela_benchmark(viewer_engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/viewer_engine/viewer_engine_bench.cpp
                   LINK trendel_engine)
endif()
# The measuring commands on 1 GiB recordings by kind of channel;
# bench/viewer_engine/measure.sh prints the figures.
if(TARGET trendel_engine)
  orvela_benchmark(viewer_measure_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/viewer_engine/measure_bench.cpp
                   LINK trendel_engine)
endif()
