# The Windows build: mingw-w64 against the libraries of build/windows/prefix. Programs find their
# DLLs through WINEPATH under wine; scripts/windows-build copies them beside the programs.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00)
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
add_compile_definitions(_USE_MATH_DEFINES)
# The code is written for Debian 12's zxing-cpp 1.4, whose names 2.3 keeps as deprecated; GCC 12
# warns of overlaps inside libstdc++'s own string copies that cannot happen.
add_compile_options(-Wno-deprecated-declarations -Wno-restrict)
