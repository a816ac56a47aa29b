# The window replay test plays the game in real time on a virtual display: it runs alone, so the
# matches played beside it do not slow its frames below what its waits allow for.
foreach(test IN LISTS integration_tests_TESTS)
  if(test MATCHES "^WindowReplay\\.")
    set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
