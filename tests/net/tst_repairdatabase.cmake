set_tests_properties(${TEST_NAME} PROPERTIES FIXTURES_REQUIRED mariadb LABELS "net;mariadb")
