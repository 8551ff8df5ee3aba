# The test starts korvex-refserver itself (refserver/RefServerProcess.h).
if(TARGET korvex-refserver)
    add_dependencies(${TEST_TARGET} korvex-refserver)
endif()
set_tests_properties(${TEST_NAME} PROPERTIES LABELS "ui;refserver" TIMEOUT 300)
