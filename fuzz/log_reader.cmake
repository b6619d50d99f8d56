quorvan_add_fuzzer(log_reader ${CMAKE_CURRENT_SOURCE_DIR}/log_reader_fuzz.cpp quorvan_log)
