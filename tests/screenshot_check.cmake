# corvex-sim --screenshot under a virtual X server: plays SESSION, then the file
# must be a PNG of the whole window.
# cmake -DSIM=... -DXVFB_RUN=... -DSESSION=... -DOUT=folder -P screenshot_check.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${SIM} --data ${OUT}/data --screenshot ${OUT}/page.png ${SESSION}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "corvex-sim --screenshot exited with ${result}")
endif()
if(NOT EXISTS ${OUT}/page.png)
  message(FATAL_ERROR "no ${OUT}/page.png")
endif()
# The signature, then the IHDR chunk: width 1120 and height 660, big-endian.
file(READ ${OUT}/page.png head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "page.png is not a PNG file (starts ${signature})")
endif()
if(NOT size STREQUAL "0000046000000294")
  message(FATAL_ERROR "page.png is not 1120 by 660 (IHDR ${size})")
endif()
file(SIZE ${OUT}/page.png bytes)
if(bytes LESS 10000)
  message(FATAL_ERROR "page.png holds only ${bytes} bytes: an empty picture")
endif()
