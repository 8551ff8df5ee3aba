# Starts korvex-refserver itself; the never-answering cases wait out every time-out.
if(TARGET korvex-refserver)
    add_dependencies(${TEST_TARGET} korvex-refserver)
endif()
set_tests_properties(${TEST_NAME} PROPERTIES LABELS "net;refserver" TIMEOUT 400)
