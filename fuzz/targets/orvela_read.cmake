# The Python module's bulk reader against the data file library's own
# sample-by-sample reads, on any bytes as a recording: every count, volt, EU
# value and time must agree bit for bit.  Seeds: the data file reader's
# corpus (every header form, digital, segmented and container files).
# Containers load kepr.so from the working directory.
if(TARGET orvela_python_core)
  orvela_fuzzer(orvela_read SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orvela_read_fuzz.cpp LINK orvela_python_core
                CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tavio_read)
  if(TARGET kepr)
    add_dependencies(orvela_read kepr)
  endif()
endif()
