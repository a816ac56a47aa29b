# Run by CTest after the engine tests were discovered. The GL tests load Mesa's driver, which
# keeps a few allocations for the life of the process (and unloads before the leak check, so
# they cannot be suppressed by name); leak checking is off for those tests alone. Every other
# AddressSanitizer and UBSan check stays on for them.
foreach(test IN LISTS engine_tests_TESTS)
  if(test MATCHES "^(RenderDeviceTest|BattleLookTest)\\.")
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endforeach()
