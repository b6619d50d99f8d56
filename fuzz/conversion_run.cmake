# A whole conversion run over arbitrary log bytes.
quorvan_add_fuzzer(conversion_run conversion_run_fuzz.cpp quorvan_run)
