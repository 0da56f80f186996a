/*
 * Reads a loaded module's PE headers in memory to tell whether an address lies in its image or in
 * one of its executable sections, reads a suspended thread's instruction pointer, and names an
 * address by its module's file and offset; InImage and InCode share Headers and take the module
 * handle as the image base.
 */
#include "thread_place.h"

#include <cstdio>
#include <cstring>

namespace {

// The NT headers lie e_lfanew bytes past the DOS header at the base; no signature is checked, so
// module must be a mapped image.
const IMAGE_NT_HEADERS& Headers(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  return *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

}  // namespace

uintptr_t InstructionPointer(const CONTEXT& context) {
#if defined(__i386__)
  return context.Eip;
#else
  return context.Rip;
#endif
}

bool InstructionPointerOf(HANDLE thread, uintptr_t* address) {
  CONTEXT context;
  std::memset(&context, 0, sizeof context);
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(thread, &context)) return false;
  *address = InstructionPointer(context);
  return true;
}

bool InImage(HMODULE module, uintptr_t address) {
  const auto start = reinterpret_cast<uintptr_t>(module);
  // The end is exclusive: base + SizeOfImage itself is outside.
  return address >= start && address < start + Headers(module).OptionalHeader.SizeOfImage;
}

bool InCode(HMODULE module, uintptr_t address) {
  const IMAGE_NT_HEADERS& nt = Headers(module);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(&nt);
  for (WORD s = 0; s < nt.FileHeader.NumberOfSections; ++s, ++section) {
    // Sections without the execute flag are skipped, so data and resources count as outside the
    // code.
    if ((section->Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0) continue;
    const uintptr_t start = reinterpret_cast<uintptr_t>(module) + section->VirtualAddress;
    if (address >= start && address < start + section->Misc.VirtualSize) return true;
  }
  return false;
}

std::string PlaceText(uintptr_t address) {
  HMODULE module;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(address), &module)) {
    return "outside any module";
  }
  char path[MAX_PATH] = "";
  GetModuleFileNameA(module, path, sizeof path);
  // A path cut at MAX_PATH may come back without its terminator.
  path[sizeof path - 1] = '\0';
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash != nullptr ? slash + 1 : path;
  char text[MAX_PATH + 24];
  // For an address 0x10001a2b in a module based at 0x10000000 this gives "name+0x1a2b".
  std::snprintf(text, sizeof text, "%s+0x%llx", *name != '\0' ? name : "a nameless module",
                static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(module)));
  return text;
}
