# Starts korvex-refserver itself for the web service's transfer permissions.
if(TARGET korvex-refserver)
    add_dependencies(${TEST_TARGET} korvex-refserver)
endif()
set_tests_properties(${TEST_NAME} PROPERTIES LABELS "ui;refserver")
