# The kill test (scripts/kill_test.sh): talvo-device killed at random moments of a first boot, of
# a run of saves and of entries moved between the menus (those need talvo-menu), and each folder
# booted again and checked. Among the tests it runs a bounded number of rounds under the label
# "kill", so that it can be run apart (ctest -L kill) or left out (ctest -LE kill); longer runs go
# by hand: scripts/kill_test.sh build/talvo-device --menu-tool build/talvo-menu --rounds N.
set(kill_test_options --rounds 200 --seconds 20)
if(TARGET talvo-menu)
  list(APPEND kill_test_options --menu-tool $<TARGET_FILE:talvo-menu>)
endif()
add_test(NAME KillTest.EveryFolderIsWholeAfterKills
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/kill_test.sh $<TARGET_FILE:talvo-device> ${kill_test_options})
set_tests_properties(KillTest.EveryFolderIsWholeAfterKills PROPERTIES LABELS kill TIMEOUT 90)
