# The MariaDB fixture, a reference server and an aiosmtpd peer of its own.
if(TARGET korvex-refserver)
    add_dependencies(${TEST_TARGET} korvex-refserver)
endif()
set_tests_properties(${TEST_NAME} PROPERTIES FIXTURES_REQUIRED mariadb LABELS "ui;mariadb;refserver" TIMEOUT 300)
