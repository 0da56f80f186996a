/*
 * Writes into the running process's own memory. PatchBytes makes a range writable, copies the
 * bytes, puts back the old protection and flushes the instruction cache. PointImportOf walks the
 * module's PE import directory for a descriptor whose name matches library in any case, then walks
 * its name table and address table side by side for a by-name import equal to function, and
 * overwrites that address slot through PatchBytes. PointImport is the same search fixed to
 * KERNEL32.dll.
 */
#include "code_patch.h"

#include <cstring>

bool PatchBytes(void* target, const void* bytes, size_t size) {
  DWORD protection;
  // The old protection is kept in protection; on failure nothing has been written.
  if (!VirtualProtect(target, size, PAGE_EXECUTE_READWRITE, &protection)) return false;
  std::memcpy(target, bytes, size);
  // The result of putting the protection back is not checked; true is returned once the copy is
  // done.
  VirtualProtect(target, size, protection, &protection);
  FlushInstructionCache(GetCurrentProcess(), target, size);
  return true;
}

bool PointImport(HMODULE module, const char* function, void* replacement, void** previous) {
  return PointImportOf(module, "KERNEL32.dll", function, replacement, previous);
}

bool PointImportOf(HMODULE module, const char* library, const char* function, void* replacement, void** previous) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return false;
  for (auto* imports = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       imports->Name != 0; ++imports) {
    if (_stricmp(reinterpret_cast<const char*>(base + imports->Name), library) != 0) continue;
    // Without an OriginalFirstThunk the names are read from the FirstThunk table itself.
    const DWORD names = imports->OriginalFirstThunk != 0 ? imports->OriginalFirstThunk : imports->FirstThunk;
    auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + names);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->FirstThunk);
    // name and slot advance together: entry i of the name table describes slot i of the address
    // table.
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      const auto value = reinterpret_cast<decltype(slot->u1.Function)>(replacement);
      // A slot already holding replacement gives true without a write and without touching
      // *previous, so a hook is never recorded as its own predecessor.
      if (slot->u1.Function == value) return true;
      void* before = reinterpret_cast<void*>(slot->u1.Function);
      if (!PatchBytes(&slot->u1.Function, &value, sizeof value)) return false;
      *previous = before;
      return true;
    }
  }
  // Reached when no descriptor names library or none of its named entries is function.
  return false;
}
