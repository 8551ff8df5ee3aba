# Starts korvex-refserver itself on a free loopback port.
if(TARGET korvex-refserver)
    add_dependencies(${TEST_TARGET} korvex-refserver)
endif()
set_tests_properties(${TEST_NAME} PROPERTIES LABELS "ui;refserver" TIMEOUT 600)
