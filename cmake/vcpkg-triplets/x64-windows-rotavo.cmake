# vcpkg's x64-windows (DLLs, the dynamic runtime), with every port compiled as the
# project is (cmake/msvc-toolchain.cmake): std::mutex without its constexpr
# constructor. A game that carries an older msvcp140.dll than Visual Studio 17.10's
# crashes at the first lock of a mutex constructed the new way, and one static
# library compiled the other way is enough for the linker to keep that form.
set(VCPKG_TARGET_ARCHITECTURE x64)
set(VCPKG_CRT_LINKAGE dynamic)
set(VCPKG_LIBRARY_LINKAGE dynamic)
set(VCPKG_C_FLAGS "/D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR")
set(VCPKG_CXX_FLAGS "/D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR")
