# Warnings are errors on the project's own code.
function(rotavo_warnings target)
  if(MSVC)
    # C4251: exported SDK classes hold standard-library members. Host and module
    # share one compiler and runtime, which is what makes that sound.
    target_compile_options(${target} PRIVATE /W4 /WX /wd4251)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
endfunction()
