# Checks a plugin DLL's export table with Visual Studio's dumpbin: the loader's
# three entry points are there, and anything else is a member of the plugin base
# class, Corvex::Plugin::CorvexPlugin (its constructors, destructor, assignments,
# onLoad, onUnload and virtual table), which Visual Studio exports with it.
# Usage: cmake -DDUMPBIN=dumpbin.exe|-DLISTING=FILE -DDLL=Rotavo.dll -P check-exports-dumpbin.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED LISTING) # dumpbin's output, kept (tests/windows/dumpbin-fixtures)
  file(READ "${LISTING}" table)
  set(result 0)
else()
  execute_process(COMMAND "${DUMPBIN}" /nologo /exports "${DLL}" OUTPUT_VARIABLE table RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DUMPBIN} /exports ${DLL} failed (${result}):\n${table}")
endif()

# Rows "ordinal hint RVA name", where a name may be followed by " = " and the
# symbol at that address, with its undecorated form in brackets (dumpbin reads
# them from the DLL's PDB; tests/windows/dumpbin-fixtures/exports-taken-release.txt).
string(REPLACE "\r" "" table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^ +[0-9]+ +[0-9A-Fa-f]+ +[0-9A-Fa-f]+ +([^ ]+)")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Visual Studio's decoration of the class's members: ?name@ for a named member,
# ??0 / ??1 / ??4 for constructors, destructor and assignment, ??_7 for the
# virtual table, each followed by the class's scope.
set(scope "CorvexPlugin@Plugin@Corvex@@")
set(entry_points getPlugin deleteMe exports)
set(unexpected)
foreach(name IN LISTS names)
  if(name IN_LIST entry_points)
    continue()
  endif()
  if(name MATCHES "^\\?(\\?[0-9]|\\?_[0-9A-Z]|[A-Za-z_][A-Za-z0-9_]*@)${scope}")
    continue()
  endif()
  list(APPEND unexpected "${name}")
endforeach()

set(missing)
foreach(name getPlugin deleteMe exports "?onLoad@${scope}" "?onUnload@${scope}" "??1${scope}")
  set(found FALSE)
  foreach(have IN LISTS names)
    string(FIND "${have}" "${name}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    list(APPEND missing "${name}")
  endif()
endforeach()

if(unexpected OR missing)
  list(JOIN unexpected "\n  " unexpected)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "${DLL}: exports other than the plugin's:\n  ${unexpected}\n"
                      "missing exports:\n  ${missing}\ndumpbin's table:\n${table}")
endif()
list(JOIN names " " names)
message(STATUS "${DLL} exports exactly the entry points and the base class: ${names}")
