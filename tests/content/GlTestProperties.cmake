# The front-end screenshot tests load Mesa's driver, whose process-lifetime allocations cannot be
# suppressed by name; leak checking is off for those tests alone (see the engine's GL tests).
foreach(test IN LISTS content_tests_TESTS)
  if(test MATCHES "(FrontEndScreenshot|RobotBrowserScreenshot)\\.")
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endforeach()
