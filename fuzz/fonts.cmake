# The game font reader shared by the font editor and the converter.
kit_fuzz(fuzz_game_font ${CMAKE_CURRENT_LIST_DIR}/game_font_fuzz.cpp)
target_link_libraries(fuzz_game_font PRIVATE gamefont)
