# The log's header lines and the thread table built from them.
quorvan_add_fuzzer(header_parser header_parser_fuzz.cpp quorvan_log)
quorvan_add_fuzzer(thread_table thread_table_fuzz.cpp quorvan_threads)
