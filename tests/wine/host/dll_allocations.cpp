// Commands of the test host that count a DLL's own allocations: its import
// slots for the heap, local, virtual-memory and C runtime allocators are
// pointed at counters that pass each call on. A call is put down to the
// counted DLL its return address lies in, so allocations of the system's
// own code (Wine's, the C runtime's inside) are not counted.
//
//   allocations-count MODULE   -> ok counted=FUNCTION,...
//       from now on, counts MODULE's calls of those of its imports.
//   allocations MODULE         -> ok blocks=B bytes=N allocs=A frees=F
//       what MODULE holds of what it allocated since then (B blocks and
//       regions, N bytes; both may be negative when it gave back what it
//       had before), and its allocation and freeing calls (decimal).
#include "dll_allocations.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "code_patch.h"
#include "host_answer.h"

namespace {

// One counted module: its image range [start, end) and totals that hooked calls from any thread
// update, hence atomics.
struct Counted {
  uintptr_t start = 0, end = 0;
  // blocks and bytes drop on frees, so they go negative when the module frees what it held before
  // counting began.
  std::atomic<int64_t> blocks{0}, bytes{0}, allocs{0}, frees{0};
};
constexpr size_t MaxCounted = 4;
// Filled in order and never emptied; only the first CountedModules entries are valid, at most
// MaxCounted.
Counted Modules[MaxCounted];
std::atomic<size_t> CountedModules{0};

// A linear search of the valid entries for the one whose image holds the return address; nullptr
// means the call is not counted.
Counted* CallerModule(void* returnAddress) {
  const auto at = reinterpret_cast<uintptr_t>(returnAddress);
  // The count is loaded once; Count sets an entry's range before raising the count, so every entry
  // below n has its range.
  const size_t n = CountedModules.load();
  for (size_t i = 0; i < n; ++i) {
    if (at >= Modules[i].start && at < Modules[i].end) return &Modules[i];
  }
  return nullptr;
}

// malloc(100) called from a counted module gives blocks +1, bytes +100, allocs +1.
void Allocated(void* returnAddress, int64_t size) {
  if (Counted* m = CallerModule(returnAddress)) {
    ++m->blocks;
    m->bytes += size;
    ++m->allocs;
  }
}
void Freed(void* returnAddress, int64_t size) {
  if (Counted* m = CallerModule(returnAddress)) {
    --m->blocks;
    m->bytes -= size;
    ++m->frees;
  }
}
// Only bytes change: a block resized from 100 to 40 adds -60 and leaves blocks, allocs and frees
// alone.
void Resized(void* returnAddress, int64_t from, int64_t to) {
  if (Counted* m = CallerModule(returnAddress)) m->bytes += to - from;
}

// The system's functions (or an earlier hook's), one slot per import.
void* PassedHeapAlloc;
void* PassedHeapFree;
void* PassedHeapReAlloc;
void* PassedLocalAlloc;
void* PassedLocalFree;
void* PassedVirtualAlloc;
void* PassedVirtualFree;
void* PassedMalloc;
void* PassedCalloc;
void* PassedRealloc;
void* PassedFree;
// _msize of msvcrt, looked up at the first Count; gives a CRT block's size before free or realloc
// so that size can be subtracted.
size_t (*CrtBlockSize)(void*);

template <typename F>
F Passed(void* f) {
  return reinterpret_cast<F>(f);
}

LPVOID WINAPI CountedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  LPVOID p = Passed<LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T)>(PassedHeapAlloc)(heap, flags, size);
  if (p != nullptr) Allocated(__builtin_return_address(0), size);
  return p;
}
BOOL WINAPI CountedHeapFree(HANDLE heap, DWORD flags, LPVOID p) {
  // Measured before the free, since the block cannot be measured after it.
  const SIZE_T size = p != nullptr ? HeapSize(heap, 0, p) : 0;
  const BOOL freed = Passed<BOOL(WINAPI*)(HANDLE, DWORD, LPVOID)>(PassedHeapFree)(heap, flags, p);
  if (freed && p != nullptr) Freed(__builtin_return_address(0), size);
  return freed;
}
LPVOID WINAPI CountedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T size) {
  const SIZE_T before = HeapSize(heap, 0, p);
  LPVOID q = Passed<LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T)>(PassedHeapReAlloc)(heap, flags, p, size);
  // before is the block's size prior to the call; growing 64 bytes to 200 adds 136.
  if (q != nullptr) Resized(__builtin_return_address(0), before, size);
  return q;
}
HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T size) {
  HLOCAL p = Passed<HLOCAL(WINAPI*)(UINT, SIZE_T)>(PassedLocalAlloc)(flags, size);
  if (p != nullptr) Allocated(__builtin_return_address(0), size);
  return p;
}
HLOCAL WINAPI CountedLocalFree(HLOCAL p) {
  const SIZE_T size = p != nullptr ? LocalSize(p) : 0;
  HLOCAL left = Passed<HLOCAL(WINAPI*)(HLOCAL)>(PassedLocalFree)(p);
  // LocalFree returns nullptr when it freed the block and the handle otherwise, so only a nullptr
  // result counts as a free.
  if (left == nullptr && p != nullptr) Freed(__builtin_return_address(0), size);
  return left;
}
// Regions reserved and released; their bytes as reserved.
LPVOID WINAPI CountedVirtualAlloc(LPVOID at, SIZE_T size, DWORD type, DWORD protection) {
  LPVOID p = Passed<LPVOID(WINAPI*)(LPVOID, SIZE_T, DWORD, DWORD)>(PassedVirtualAlloc)(at, size, type, protection);
  // Only reservations count; a MEM_COMMIT alone into an existing reservation adds nothing,
  // MEM_RESERVE | MEM_COMMIT adds size.
  if (p != nullptr && (type & MEM_RESERVE) != 0) Allocated(__builtin_return_address(0), size);
  return p;
}
BOOL WINAPI CountedVirtualFree(LPVOID at, SIZE_T size, DWORD type) {
  SIZE_T region = 0;
  MEMORY_BASIC_INFORMATION info;
  // The region is queried before the release; a MEM_DECOMMIT neither queries nor counts.
  if (type == MEM_RELEASE && VirtualQuery(at, &info, sizeof info) == sizeof info) region = info.RegionSize;
  const BOOL freed = Passed<BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD)>(PassedVirtualFree)(at, size, type);
  if (freed && type == MEM_RELEASE) Freed(__builtin_return_address(0), region);
  return freed;
}
void* CountedMalloc(size_t size) {
  void* p = Passed<void* (*)(size_t)>(PassedMalloc)(size);
  if (p != nullptr) Allocated(__builtin_return_address(0), size);
  return p;
}
void* CountedCalloc(size_t n, size_t size) {
  void* p = Passed<void* (*)(size_t, size_t)>(PassedCalloc)(n, size);
  // Counted as n * size: calloc(10, 8) adds 80 bytes.
  if (p != nullptr) Allocated(__builtin_return_address(0), n * size);
  return p;
}
void* CountedRealloc(void* p, size_t size) {
  const size_t before = p != nullptr ? CrtBlockSize(p) : 0;
  void* q = Passed<void* (*)(void*, size_t)>(PassedRealloc)(p, size);
  // Three cases: a null p is an allocation, a size of 0 with a block is a free of its old size,
  // otherwise a resize by size minus before.
  if (p == nullptr && q != nullptr) Allocated(__builtin_return_address(0), size);
  else if (p != nullptr && size == 0) Freed(__builtin_return_address(0), before);
  else if (q != nullptr) Resized(__builtin_return_address(0), before, size);
  return q;
}
void CountedFree(void* p) {
  const size_t size = p != nullptr ? CrtBlockSize(p) : 0;
  Passed<void (*)(void*)>(PassedFree)(p);
  if (p != nullptr) Freed(__builtin_return_address(0), size);
}

// One import to hook: the counter put in the slot and where the slot's previous value is kept for
// the counter to call.
struct Hook {
  const char* library;
  const char* name;
  void* counter;
  void** passed;
};
// Each entry is tried on its own; a module that imports only some of these functions gets only
// those hooked.
const Hook Hooks[] = {
    {"KERNEL32.dll", "HeapAlloc", reinterpret_cast<void*>(&CountedHeapAlloc), &PassedHeapAlloc},
    {"KERNEL32.dll", "HeapFree", reinterpret_cast<void*>(&CountedHeapFree), &PassedHeapFree},
    {"KERNEL32.dll", "HeapReAlloc", reinterpret_cast<void*>(&CountedHeapReAlloc), &PassedHeapReAlloc},
    {"KERNEL32.dll", "LocalAlloc", reinterpret_cast<void*>(&CountedLocalAlloc), &PassedLocalAlloc},
    {"KERNEL32.dll", "LocalFree", reinterpret_cast<void*>(&CountedLocalFree), &PassedLocalFree},
    {"KERNEL32.dll", "VirtualAlloc", reinterpret_cast<void*>(&CountedVirtualAlloc), &PassedVirtualAlloc},
    {"KERNEL32.dll", "VirtualFree", reinterpret_cast<void*>(&CountedVirtualFree), &PassedVirtualFree},
    {"msvcrt.dll", "malloc", reinterpret_cast<void*>(&CountedMalloc), &PassedMalloc},
    {"msvcrt.dll", "calloc", reinterpret_cast<void*>(&CountedCalloc), &PassedCalloc},
    {"msvcrt.dll", "realloc", reinterpret_cast<void*>(&CountedRealloc), &PassedRealloc},
    {"msvcrt.dll", "free", reinterpret_cast<void*>(&CountedFree), &PassedFree},
};

// Hexadecimal without a required prefix; empty text gives 0, so nullptr, and trailing characters
// give nullptr.
HMODULE ModuleArgument(const char* text) {
  char* end;
  const auto value = static_cast<uintptr_t>(std::strtoull(text, &end, 16));
  return *end == '\0' ? reinterpret_cast<HMODULE>(value) : nullptr;
}

// Matches the exact base address, since start holds the module handle itself.
Counted* Find(HMODULE module) {
  const size_t n = CountedModules.load();
  for (size_t i = 0; i < n; ++i) {
    if (Modules[i].start == reinterpret_cast<uintptr_t>(module)) return &Modules[i];
  }
  return nullptr;
}

void Count(char** args, size_t count) {
  // Exactly one argument after the command; otherwise module stays nullptr and the usage answer
  // follows.
  HMODULE module = count == 2 ? ModuleArgument(args[1]) : nullptr;
  if (module == nullptr) return Answer("error usage: allocations-count MODULE");
  if (Find(module) != nullptr) return Answer("error module %s is counted already", args[1]);
  // Full table: the MaxCounted-th module is refused before anything is hooked.
  if (CountedModules.load() == MaxCounted) return Answer("error at most %u modules are counted", unsigned{MaxCounted});
  if (CrtBlockSize == nullptr) {
    CrtBlockSize = reinterpret_cast<size_t (*)(void*)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "_msize")));
    if (CrtBlockSize == nullptr) return Answer("error msvcrt.dll has no _msize");
  }
  // The range first: a hooked call finds its module from the start.
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
  Counted& m = Modules[CountedModules.load()];
  m.start = reinterpret_cast<uintptr_t>(module);
  // SizeOfImage bounds the mapped image: base 0x10000000 with 0x5000 gives end 0x10005000.
  m.end = m.start + nt->OptionalHeader.SizeOfImage;
  ++CountedModules;
  std::string counted;
  for (const Hook& h : Hooks) {
    void* previous = nullptr;
    // A missing import or unwritable slot is skipped and left out of the answer; a slot already
    // holding the counter gives true and leaves previous null, so the passed pointer keeps its
    // value.
    if (!PointImportOf(module, h.library, h.name, h.counter, &previous)) continue;
    // Another module's slot may have been pointed here already.
    if (previous != nullptr && previous != h.counter) *h.passed = previous;
    // Names are joined with commas; "-" stands for none.
    counted += (counted.empty() ? "" : ",") + std::string(h.name);
  }
  Answer("ok counted=%s", counted.empty() ? "-" : counted.c_str());
}

// The four totals are loaded one by one, so calls on other threads can move them between loads.
void Report(char** args, size_t count) {
  HMODULE module = count == 2 ? ModuleArgument(args[1]) : nullptr;
  Counted* m = module != nullptr ? Find(module) : nullptr;
  if (m == nullptr) return Answer("error usage: allocations MODULE (after allocations-count MODULE)");
  Answer("ok blocks=%lld bytes=%lld allocs=%lld frees=%lld", static_cast<long long>(m->blocks.load()),
         static_cast<long long>(m->bytes.load()), static_cast<long long>(m->allocs.load()),
         static_cast<long long>(m->frees.load()));
}

}  // namespace

// Returns true for a command it answered, even with an error answer; false leaves args[0] to other
// command sets.
bool RunDllAllocationsCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "allocations-count") == 0) Count(args, count);
  else if (std::strcmp(args[0], "allocations") == 0) Report(args, count);
  else return false;
  return true;
}
