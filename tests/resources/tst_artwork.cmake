# The artwork exists only in the widget build; there the test loads every
# picture from the compiled resources, without the widget library.
if(TARGET korvex_artwork_resources)
    target_link_libraries(${TEST_TARGET} PRIVATE korvex_artwork_resources Qt5::Gui Qt5::Svg)
    target_compile_definitions(${TEST_TARGET} PRIVATE
        KORVEX_ARTWORK_QRC_PATH="${KORVEX_ARTWORK_QRC}")
else()
    set_target_properties(${TEST_TARGET} PROPERTIES EXCLUDE_FROM_ALL ON)
    set_tests_properties(${TEST_NAME} PROPERTIES DISABLED ON)
endif()
