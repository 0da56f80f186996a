#pragma once
// Checks of a driver file's PE tables, read from the file itself: exactly
// the interface's 58 names at their ordinals, nothing by ordinal alone, and
// imports from the system's own DLLs only, so that it loads on a bare Windows
// without any MinGW runtime. A breach is a test failure naming the file.
#include <string>

namespace wine_tests {

// win64: PE32+ for x86-64; otherwise PE32 for i386.
void ExpectDriverExports(const std::string& path, bool win64);
// KERNEL32.dll, and msvcrt.dll at most; a program may also import
// ADVAPI32.dll (the registry), which every Windows has too.
void ExpectSystemImportsOnly(const std::string& path);
void ExpectProgramSystemImportsOnly(const std::string& path);

}  // namespace wine_tests
