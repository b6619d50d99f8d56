quorvan_add_fuzzer(log_encoding ${CMAKE_CURRENT_SOURCE_DIR}/log_encoding_fuzz.cpp quorvan_log)
