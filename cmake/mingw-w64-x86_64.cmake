# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need). Everything links statically, so a test or program .exe
# runs on Windows or under Wine without any DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PIXTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PIXTREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIXTREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PIXTREL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw sysroot and the folder the Windows dependencies
# were built into (PIXTREL_WINDOWS_DEPS, see scripts/windows/build-deps.sh), never from the
# build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${PIXTREL_MINGW_TRIPLE} ${PIXTREL_WINDOWS_DEPS})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIXTREL_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
