add_dependencies(${TEST_TARGET} korvex-cli)
