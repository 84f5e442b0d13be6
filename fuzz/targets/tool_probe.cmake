# The tools' look at the first bytes of a file (tavio-info, tavio-translate),
# over arbitrary bytes; seeded with the data file reader's corpus, whose
# recordings in every header form and containers it must walk as well.
orvela_fuzzer(tool_probe SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tool_probe_fuzz.cpp LINK orvela_tool_support
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tavio_read)
