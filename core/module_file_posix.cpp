// The library's file name through the dynamic linker: the path it was
// opened by, as dlopen was given it.
#include <dlfcn.h>

#include "module_file.h"

const char LibraryExtension[] = ".so";

const char* LoadedFilePath(void*) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadedFilePath), &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}
