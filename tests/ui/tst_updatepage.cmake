# Starts korvex-refserver itself on a free loopback port.
if(TARGET korvex-refserver)
    add_dependencies(${TEST_TARGET} korvex-refserver)
endif()
set_tests_properties(${TEST_NAME} PROPERTIES LABELS "ui;refserver" TIMEOUT 600)
# The help video test looks at the player inside the video module's window.
target_link_libraries(${TEST_TARGET} PRIVATE Qt5::Multimedia)
