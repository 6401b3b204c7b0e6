# Runs orvane_testpeer --help: it must succeed and give each option a line of its own
# with a description after it.
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "--help exited with ${result}: ${err}")
endif()
foreach(option address port login-status role status-every page-rows sample silent help stations upd-clients
               notices-per-second notices-off-page)
  if(NOT out MATCHES "\n  --${option}( [A-Z]+)? +[A-Za-z]")
    message(FATAL_ERROR "--help has no line on --${option}:\n${out}")
  endif()
endforeach()
