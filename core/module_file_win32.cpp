// The library's file name through kernel32.
#include <windows.h>

#include "module_file.h"

const char LibraryExtension[] = ".dll";

namespace {

// The longest path Windows gives, with the \\?\ prefix; used only at load.
constexpr DWORD PathCapacity = 32768;
wchar_t LoadedPath[PathCapacity];
wchar_t LongPath[PathCapacity];
char AsciiPath[PathCapacity];

}  // namespace

const char* LoadedFilePath(void* module) {
  AsciiPath[0] = '\0';
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), LoadedPath, PathCapacity);
  if (length == 0 || length >= PathCapacity) return AsciiPath;
  const DWORD longLength = GetLongPathNameW(LoadedPath, LongPath, PathCapacity);
  const wchar_t* path = longLength != 0 && longLength < PathCapacity ? LongPath : LoadedPath;
  DWORD i = 0;
  for (; path[i] != L'\0' && i + 1 < PathCapacity; ++i) AsciiPath[i] = path[i] < 0x80 ? static_cast<char>(path[i]) : '?';
  AsciiPath[i] = '\0';
  return AsciiPath;
}
