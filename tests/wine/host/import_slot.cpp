/*
 * Finds where a loaded module keeps the address it calls for a named KERNEL32 import, and rewrites
 * that slot so that later calls through that import go to a replacement. The lookup walks the
 * module's import descriptors and pairs each name entry with the address slot at the same index.
 */
#include "import_slot.h"

#include <cstdint>
#include <cstring>

namespace {

// The module's import address slot of KERNEL32!name; null when it has none.
uintptr_t* Kernel32ImportSlot(HMODULE module, const char* name) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       library->Name != 0; ++library) {
    if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "KERNEL32.dll") != 0) continue;
    // The name table stays as linked, while FirstThunk is overwritten with addresses; FirstThunk
    // is read for names only when the module has no separate lookup table.
    const DWORD names = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
    auto* entry = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + names);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; entry->u1.AddressOfData != 0; ++entry, ++slot) {
      // Imports by ordinal carry no name to compare, so they are passed over.
      if (IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + entry->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) {
        return reinterpret_cast<uintptr_t*>(&slot->u1.Function);
      }
    }
  }
  return nullptr;
}

}  // namespace

bool ReplaceKernel32Import(HMODULE module, const char* name, void* replacement, void** previous) {
  uintptr_t* slot = Kernel32ImportSlot(module, name);
  if (slot == nullptr) return false;
  const uintptr_t wanted = reinterpret_cast<uintptr_t>(replacement);
  if (*slot == wanted) return true;
  DWORD protection;
  // Import slots may be read-only once loaded; the old protection is put back after the slot is
  // written.
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
  *previous = reinterpret_cast<void*>(*slot);
  *slot = wanted;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return true;
}
