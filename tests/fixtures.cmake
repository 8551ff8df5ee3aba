# CTest fixtures shared by the tests.
#
# mariadb: a private MariaDB server on 127.0.0.1 (tests/fixtures/mariadb.sh);
#   the connection parameters are in ${CMAKE_BINARY_DIR}/mariadb/env.
#   A test that needs it adds, in its tst_<name>.cmake:
#     set_tests_properties(${TEST_NAME} PROPERTIES FIXTURES_REQUIRED mariadb)
#
# The reference services need no fixture: each test starts its own
# korvex-refserver on a free port (refserver/RefServerProcess.h).
find_program(KORVEX_BASH bash REQUIRED)

add_test(NAME fixture.mariadb.start
    COMMAND ${KORVEX_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/mariadb.sh start ${CMAKE_BINARY_DIR})
add_test(NAME fixture.mariadb.stop
    COMMAND ${KORVEX_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/mariadb.sh stop ${CMAKE_BINARY_DIR})
set_tests_properties(fixture.mariadb.start PROPERTIES FIXTURES_SETUP mariadb LABELS fixture TIMEOUT 120
    RESOURCE_LOCK korvex_mariadb)
set_tests_properties(fixture.mariadb.stop PROPERTIES FIXTURES_CLEANUP mariadb LABELS fixture TIMEOUT 60
    RESOURCE_LOCK korvex_mariadb)
