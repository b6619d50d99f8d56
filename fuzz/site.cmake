quorvan_add_fuzzer(site_list ${CMAKE_CURRENT_SOURCE_DIR}/site_list_fuzz.cpp quorvan_site)
