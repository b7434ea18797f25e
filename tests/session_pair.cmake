# Runs FIRST then SECOND, each in its own corvex-sim (SIM), on one fresh data folder (DATA).
# RUNNER, when given, is a bash script that runs each (scripts/memcheck.sh).
file(REMOVE_RECURSE ${DATA})
set(runner)
if(RUNNER)
  set(runner bash ${RUNNER})
endif()
foreach(script ${FIRST} ${SECOND})
  execute_process(COMMAND ${runner} ${SIM} --data ${DATA} ${script} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script} failed (exit ${rc})")
  endif()
endforeach()
