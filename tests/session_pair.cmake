# Runs FIRST then SECOND, each in its own corvex-sim (SIM), on one fresh data folder (DATA).
file(REMOVE_RECURSE ${DATA})
foreach(script ${FIRST} ${SECOND})
  execute_process(COMMAND ${SIM} --data ${DATA} ${script} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script} failed (exit ${rc})")
  endif()
endforeach()
