# Warnings on the project's own code, as errors unless ROTAVO_WARNINGS_AS_ERRORS
# is off (the Visual Studio presets a player builds with turn it off, so that a
# newer compiler's new warning does not stop the build; CI keeps it on).
option(ROTAVO_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" ON)

if(MSVC)
  # Standard conformance, and UTF-8 for sources and strings, in every target.
  add_compile_options(/permissive- /utf-8)
endif()

function(rotavo_warnings target)
  if(MSVC)
    # C4251: exported SDK classes hold standard-library members. Host and module
    # share one compiler and runtime, which is what makes that sound.
    target_compile_options(${target} PRIVATE /W4 /wd4251 $<$<BOOL:${ROTAVO_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${ROTAVO_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
