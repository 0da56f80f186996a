// Thread handles and a TLS slot behind the per-thread state (Windows
// builds), all of kernel32. A thread's cells are claimed from a fixed pool
// at its first call that needs them, with a handle of the thread made once,
// and come back when the thread ends: at its thread-detach notification, or,
// for a thread ended by TerminateThread (which skips it), when a later claim
// finds its handle signalled. Only past the pool's size do cells come from
// the heap, in blocks kept for reuse until unload.
#include <windows.h>

#include <atomic>
#include <cstddef>

#include "caller_cells.h"
#include "line_owner.h"

namespace {

struct PooledCells {
  ThreadCells cells;
  std::atomic<bool> taken;
  // The holder's mark, which carries its thread handle; 0 while the cells
  // change hands. The cells come back by one exchange of the mark, and only
  // the thread that took the mark out closes its handle. A handle alone
  // would not do: once closed, its value can be handed straight to the
  // next claimer's thread, and a second thread that had seen the old one
  // ended would take the cells from under a live one.
  std::atomic<ThreadMark> owner;
  PooledCells* next;  // heap blocks only
};
static_assert(std::atomic<ThreadMark>::is_always_lock_free, "a mark must change hands in one instruction");
constexpr size_t PoolSize = 64;
PooledCells Pool[PoolSize];
std::atomic<PooledCells*> HeapBlocks{nullptr};
DWORD CellsSlot = TLS_OUT_OF_INDEXES;
// For every thread when no TLS slot could be had: as before threads had
// cells of their own.
ThreadCells SharedCells;
// Counts claims, for marks that are never given twice.
std::atomic<uint32_t> Claims{0};

// A mark is the claim's number and the thread handle's 32 significant bits
// (Windows keeps handles within 32 bits, sign-extended, on 64-bit systems
// too). A thread without a handle gets its id with the low bit set, which
// no handle has: it can hold the line but is never taken for ended.
ThreadMark MarkOf(uint32_t claim, HANDLE thread) {
  return static_cast<ThreadMark>(claim) << 32 | static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thread));
}
HANDLE HandleOf(ThreadMark mark) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(static_cast<int32_t>(static_cast<uint32_t>(mark))));
}
ThreadMark HandlelessMark() { return static_cast<ThreadMark>(GetCurrentThreadId()) << 1 | 1u; }
bool HasHandle(ThreadMark mark) { return mark != 0 && (mark & 1u) == 0; }

// The host's last error, kept across what the cells' bookkeeping calls:
// an export must not change it.
class KeepLastError {
 public:
  KeepLastError() : error_(GetLastError()) {}
  ~KeepLastError() { SetLastError(error_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  DWORD error_;
};

bool HandleHasEnded(HANDLE thread) {
  DWORD code;
  // GetExitCodeThread first: it fails, without effect, on a value that is no
  // longer a thread's handle, where a wait could take a signal from
  // something of the host's.
  return GetExitCodeThread(thread, &code) && WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

bool Claim(PooledCells& cells) {
  bool free = false;
  return cells.taken.compare_exchange_strong(free, true);
}

// Cells whose thread has ended without giving them back, and that no longer
// hold the line.
bool Reclaim(PooledCells& cells) {
  ThreadMark mark = cells.owner.load();
  if (!HasHandle(mark) || !cells.taken.load() || mark == LineHolder() || !HandleHasEnded(HandleOf(mark))) return false;
  if (!cells.owner.compare_exchange_strong(mark, 0)) return false;
  CloseHandle(HandleOf(mark));
  return true;
}

template <typename Take>
PooledCells* FirstOf(Take take) {
  for (PooledCells& cells : Pool) {
    if (take(cells)) return &cells;
  }
  for (PooledCells* cells = HeapBlocks.load(); cells != nullptr; cells = cells->next) {
    if (take(*cells)) return cells;
  }
  return nullptr;
}

PooledCells* ClaimCells() {
  PooledCells* own = FirstOf(Claim);
  if (own == nullptr) own = FirstOf(Reclaim);
  if (own == nullptr) {
    // Zeroed memory is a valid state for every member (atomics of integers
    // and pointers); the block is published only once it is taken.
    own = static_cast<PooledCells*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PooledCells)));
    if (own == nullptr) return nullptr;
    own->taken.store(true);
    PooledCells* head = HeapBlocks.load();
    do {
      own->next = head;
    } while (!HeapBlocks.compare_exchange_weak(head, own));
  }
  HANDLE thread = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetCurrentThread(), process, &thread, SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0))
    thread = nullptr;
  own->owner.store(thread != nullptr ? MarkOf(++Claims, thread) : HandlelessMark());
  return own;
}

// The calling thread's pooled cells, claimed at its first call; null when
// none could be had.
PooledCells* OwnCells() {
  if (CellsSlot == TLS_OUT_OF_INDEXES) return nullptr;
  const KeepLastError kept;
  auto* own = static_cast<PooledCells*>(TlsGetValue(CellsSlot));
  if (own == nullptr) {
    own = ClaimCells();
    if (own != nullptr) TlsSetValue(CellsSlot, own);
  }
  return own;
}

void CloseThreadHandle(PooledCells& cells) {
  const ThreadMark mark = cells.owner.exchange(0);
  if (HasHandle(mark)) CloseHandle(HandleOf(mark));
}

}  // namespace

void ThreadsStart() { CellsSlot = TlsAlloc(); }

void ThreadsEnd() {
  if (CellsSlot != TLS_OUT_OF_INDEXES) TlsFree(CellsSlot);
  CellsSlot = TLS_OUT_OF_INDEXES;
  for (PooledCells& cells : Pool) CloseThreadHandle(cells);
  for (PooledCells* block = HeapBlocks.load(); block != nullptr;) {
    PooledCells* next = block->next;
    CloseThreadHandle(*block);
    HeapFree(GetProcessHeap(), 0, block);
    block = next;
  }
  HeapBlocks.store(nullptr);
}

void ThreadEnded() {
  if (CellsSlot == TLS_OUT_OF_INDEXES) return;
  auto* own = static_cast<PooledCells*>(TlsGetValue(CellsSlot));
  if (own == nullptr) return;
  TlsSetValue(CellsSlot, nullptr);
  CloseThreadHandle(*own);
  own->taken.store(false);
}

ThreadCells* CallerCells() {
  PooledCells* own = OwnCells();
  return own != nullptr ? &own->cells : &SharedCells;
}

ThreadMark CallerThreadMark() {
  PooledCells* own = OwnCells();
  if (own != nullptr) return own->owner.load();
  const KeepLastError kept;
  return HandlelessMark();
}

bool ThreadHasEnded(ThreadMark mark) {
  if (!HasHandle(mark)) return false;
  const KeepLastError kept;
  return HandleHasEnded(HandleOf(mark));
}
