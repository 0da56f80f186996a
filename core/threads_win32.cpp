// Critical sections and a TLS slot behind the shared state (Windows builds),
// all of kernel32 since Windows XP. A thread's cells are claimed from a
// fixed pool at its first pead or psad and given back when it ends; only
// past the pool's size do they come from the heap, in blocks kept for reuse
// until unload.
#include <windows.h>

#include <cstddef>

#include "thread_platform.h"

namespace {

CRITICAL_SECTION LineLock;
CRITICAL_SECTION ReadingsLock;
DWORD CellsSlot = TLS_OUT_OF_INDEXES;

struct PooledCells {
  ThreadCells cells;
  volatile LONG taken;
  PooledCells* next;  // heap blocks only
};
constexpr size_t PoolSize = 64;
PooledCells Pool[PoolSize];
PooledCells* volatile HeapBlocks = nullptr;
// For every thread when no TLS slot could be had: as before threads had
// cells of their own.
ThreadCells SharedCells;

bool Claim(PooledCells& cells) { return InterlockedCompareExchange(&cells.taken, 1, 0) == 0; }

PooledCells* ClaimCells() {
  for (PooledCells& cells : Pool) {
    if (Claim(cells)) return &cells;
  }
  for (PooledCells* cells = HeapBlocks; cells != nullptr; cells = cells->next) {
    if (Claim(*cells)) return cells;
  }
  auto* block = static_cast<PooledCells*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PooledCells)));
  if (block == nullptr) return nullptr;
  block->taken = 1;
  PooledCells* head;
  do {
    head = HeapBlocks;
    block->next = head;
  } while (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&HeapBlocks), block, head) != head);
  return block;
}

}  // namespace

void ThreadsStart() {
  InitializeCriticalSection(&LineLock);
  InitializeCriticalSection(&ReadingsLock);
  CellsSlot = TlsAlloc();
}

void ThreadsEnd() {
  if (CellsSlot != TLS_OUT_OF_INDEXES) TlsFree(CellsSlot);
  CellsSlot = TLS_OUT_OF_INDEXES;
  for (PooledCells* block = HeapBlocks; block != nullptr;) {
    PooledCells* next = block->next;
    HeapFree(GetProcessHeap(), 0, block);
    block = next;
  }
  HeapBlocks = nullptr;
  DeleteCriticalSection(&ReadingsLock);
  DeleteCriticalSection(&LineLock);
}

void ThreadEnded() {
  if (CellsSlot == TLS_OUT_OF_INDEXES) return;
  auto* own = static_cast<PooledCells*>(TlsGetValue(CellsSlot));
  if (own == nullptr) return;
  TlsSetValue(CellsSlot, nullptr);
  InterlockedExchange(&own->taken, 0);
}

bool TryLockLine() { return TryEnterCriticalSection(&LineLock) != 0; }
void UnlockLine() { LeaveCriticalSection(&LineLock); }
void LockReadings() { EnterCriticalSection(&ReadingsLock); }
void UnlockReadings() { LeaveCriticalSection(&ReadingsLock); }

ThreadCells* CallerCells() {
  if (CellsSlot == TLS_OUT_OF_INDEXES) return &SharedCells;
  // TlsGetValue clears the thread's last error; the host keeps its own.
  const DWORD lastError = GetLastError();
  auto* own = static_cast<PooledCells*>(TlsGetValue(CellsSlot));
  if (own == nullptr) {
    own = ClaimCells();
    if (own != nullptr) TlsSetValue(CellsSlot, own);
  }
  SetLastError(lastError);
  return own != nullptr ? &own->cells : &SharedCells;
}
