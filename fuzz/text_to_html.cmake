quorvan_add_fuzzer(text_to_html ${CMAKE_CURRENT_SOURCE_DIR}/text_to_html_fuzz.cpp quorvan_html)
