# Runs the program itself.
add_dependencies(${TEST_TARGET} korvex-assistant)
set_tests_properties(${TEST_NAME} PROPERTIES LABELS "ui" TIMEOUT 120)
