# Checks the DLLs a Visual Studio binary imports, with dumpbin /imports: the
# release C++ runtime (MSVCP140, VCRUNTIME140, VCRUNTIME140_1), the Universal CRT
# (api-ms-win-crt-*), KERNEL32, and the DLLs named in OWN, which it must import.
# Anything else fails it: the debug runtime (a player has none), and the DLLs of
# GoogleTest, fmt, GLFW or any other library, which a player's archive lacks.
# Each DLL:function of FUNCTIONS must be imported too: Rotavo.dll's
# MSVCP140.dll:_Mtx_init_in_situ shows that _DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR
# reached its code (std::mutex's constructor then calls it, where the constexpr
# one, which crashes in a game holding an older msvcp140.dll, calls nothing).
# Usage: cmake -DDUMPBIN=dumpbin.exe|-DLISTING=FILE -DDLL=Rotavo.dll [-DOWN=pluginsdk.dll;...]
#              [-DFUNCTIONS=MSVCP140.dll:_Mtx_init_in_situ;...] -P check-imports-dumpbin.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED LISTING) # dumpbin's output, kept (tests/windows/dumpbin-fixtures)
  file(READ "${LISTING}" table)
  set(result 0)
else()
  execute_process(COMMAND "${DUMPBIN}" /nologo /imports "${DLL}" OUTPUT_VARIABLE table RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DUMPBIN} /imports ${DLL} failed (${result}):\n${table}")
endif()

# After "Section contains the following [delay load ]imports:", each DLL's name
# on a line of its own, indented four spaces, then its table's addresses, then
# one line a function: [address] hint name. "Summary" ends the list.
string(REPLACE "\r" "" table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(imports)
set(functions)
set(reading FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "Section contains the following (delay load )?imports:")
    set(reading TRUE)
  elseif(line MATCHES "^ +Summary")
    set(reading FALSE)
  elseif(reading AND line MATCHES "^    ([^ ]+\\.[dD][lL][lL])$")
    set(dll "${CMAKE_MATCH_1}")
    list(APPEND imports "${dll}")
  elseif(reading AND DEFINED dll AND line MATCHES "^ +([0-9A-Fa-f]+ +)?[0-9A-Fa-f]+ ([^ ]+)$")
    string(TOLOWER "${dll}" lower)
    list(APPEND functions "${lower}:${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT imports)
  message(FATAL_ERROR "${DLL}: no imports found in dumpbin's output:\n${table}")
endif()

set(problems)
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  set(own FALSE)
  foreach(name IN LISTS OWN)
    string(TOLOWER "${name}" name)
    if(lower STREQUAL name)
      set(own TRUE)
    endif()
  endforeach()
  if(own OR lower MATCHES "^(kernel32|msvcp140|msvcp140_[0-9]|vcruntime140|vcruntime140_1)\\.dll$"
     OR lower MATCHES "^api-ms-win-crt-[a-z0-9-]+\\.dll$")
    continue()
  endif()
  if(lower MATCHES "^(msvcp140d|msvcp140_[0-9]d|vcruntime140d|vcruntime140_1d|ucrtbased)\\.dll$")
    list(APPEND problems "${dll}: the debug runtime, which only Visual Studio installs")
  else()
    list(APPEND problems "${dll}: neither Windows, the release C++ runtime, nor one of: ${OWN}")
  endif()
endforeach()
string(TOLOWER "${imports}" lower_imports)
foreach(name IN LISTS OWN)
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST lower_imports)
    list(APPEND problems "${name}: not imported")
  endif()
endforeach()
foreach(wanted IN LISTS FUNCTIONS)
  string(REGEX MATCH "^([^:]+):(.+)$" parts "${wanted}")
  set(function "${CMAKE_MATCH_2}")
  string(TOLOWER "${CMAKE_MATCH_1}" dll)
  if(NOT "${dll}:${function}" IN_LIST functions)
    list(APPEND problems "${wanted}: not imported")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "${DLL} imports what a player's game may not have, or not what it must:\n  ${problems}\n"
                      "dumpbin's output:\n${table}")
endif()
list(JOIN imports " " imports)
message(STATUS "${DLL} imports only Windows, the release C++ runtime and its own DLLs (${imports}), and ${FUNCTIONS}")
