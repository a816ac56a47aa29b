# The battle render tests load Mesa's driver, whose process-lifetime allocations cannot be
# suppressed by name; leak checking is off for those tests alone (see the engine's GL tests).
foreach(test IN LISTS presentation_tests_TESTS)
  if(test MATCHES "^BattleRender(Run)?Test\\.")
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endforeach()
