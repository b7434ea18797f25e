# Read by vcpkg's toolchain file (VCPKG_CHAINLOAD_TOOLCHAIN_FILE) in every
# Visual Studio preset, before the compiler is looked at: flags for every
# translation unit of the build, the compiler checks included.
#
# std::mutex without its constexpr constructor (Visual Studio 17.10 and later):
# a game that has already loaded an older msvcp140.dll crashes at the first lock
# of a mutex constructed the new way. Defined for every file, never per target:
# the linker keeps one copy of an inline function, which may be either form.
# The vcpkg ports get the same from the triplet (cmake/vcpkg-triplets).
string(APPEND CMAKE_CXX_FLAGS_INIT " /D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR")
string(APPEND CMAKE_C_FLAGS_INIT " /D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR")
