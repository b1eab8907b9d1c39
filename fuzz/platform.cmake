kit_fuzz(fuzz_platform_keys ${CMAKE_CURRENT_LIST_DIR}/platform_keys_fuzz.cpp)
target_link_libraries(fuzz_platform_keys PRIVATE pc_machine)
kit_fuzz(fuzz_dos_attributes ${CMAKE_CURRENT_LIST_DIR}/dos_attributes_fuzz.cpp)
target_link_libraries(fuzz_dos_attributes PRIVATE pc_dos)
kit_fuzz(fuzz_command_words ${CMAKE_CURRENT_LIST_DIR}/command_words_fuzz.cpp)
target_link_libraries(fuzz_command_words PRIVATE pc_dos)
kit_fuzz_seeds(dos_attributes)
kit_fuzz_seeds(command_words)

# The replies a terminal gives to the picture protocol questions.
kit_fuzz(fuzz_terminal_replies ${CMAKE_CURRENT_LIST_DIR}/terminal_replies_fuzz.cpp)
target_link_libraries(fuzz_terminal_replies PRIVATE pc_machine)
kit_fuzz_seeds(terminal_replies)

# Plain-text play's input lines and the text written back.
kit_fuzz(fuzz_plain_lines ${CMAKE_CURRENT_LIST_DIR}/plain_lines_fuzz.cpp)
target_link_libraries(fuzz_plain_lines PRIVATE pc_machine)
kit_fuzz_seeds(plain_lines)
