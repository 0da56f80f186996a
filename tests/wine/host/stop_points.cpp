// Commands of the test host that stop its callers (stopped_callers.cpp)
// inside a DLL's calls, as older hosts do (a thread suspended by its
// framework, one that seems stuck ended by TerminateThread), while other
// threads go on calling. A thread is only ever stopped where it holds
// nothing of the host's or the system's: held in the host's own ReadFile
// stand-in, or where its context shows it running the DLL's own code (one
// stopped inside the heap or the loader would hang any host).
//
//   stop-at-read MODULE             -> ok
//       the next ReadFile that MODULE makes holds its thread in the host
//       until stop-resume lets it go on.
//   stop-at-write MODULE BITS       -> ok places=N
//       the next write by MODULE's code to one of the N places in its
//       writable sections that hold BITS (the 16 hex digits of a double: a
//       reading, as the DLL keeps it) holds its thread there, before the
//       write, until stop-resume lets it go on. The pages of those places
//       are made read-only meanwhile; other writes to them go on one
//       instruction at a time.
//   stop-reached MS                 -> ok caller=I | error
//       waits until the held read has come: I is the caller held in it.
//   stop-in-dll MODULE I MS         -> ok tries=N
//       suspends caller I where its context shows it in one of MODULE's code
//       sections: suspends it, looks, resumes it and tries again, MS at most.
//   stop-suspend I                  -> ok
//   stop-terminate I                -> ok          waits until it has ended
//   stop-resume I                   -> ok [read=0|1]
//       resumes caller I; when it is held at the read or the write, lets it
//       go on and, once a held read has returned, says whether it read a
//       byte.
#include "stop_points.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "code_patch.h"
#include "host_answer.h"
#include "stopped_callers.h"
#include "thread_place.h"

namespace stopped_threads {
namespace {

// The held read: the next ReadFile of the module it was set up for holds
// its thread here until let go.
typedef BOOL(WINAPI* ReadFileFunction)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
void* PassedReadFile = nullptr;
std::atomic<bool> HoldArmed{false};
std::atomic<DWORD> HeldThread{0};
const HANDLE HoldReached = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual-reset events
const HANDLE HoldLetGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
const HANDLE HoldDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
std::atomic<bool> HeldReadByte{false};

BOOL WINAPI StoppingReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  const auto pass = reinterpret_cast<ReadFileFunction>(PassedReadFile);
  if (!HoldArmed.exchange(false)) return pass(file, buffer, size, read, overlapped);
  HeldThread.store(GetCurrentThreadId());
  SetEvent(HoldReached);
  WaitForSingleObject(HoldLetGo, INFINITE);
  const BOOL result = pass(file, buffer, size, read, overlapped);
  HeldReadByte.store(result && read != nullptr && *read == 1);
  SetEvent(HoldDone);
  return result;
}

// The held write: a page made read-only holds the first write to one of
// the watched places; other writes to its pages are let through one
// instruction at a time (the page writable, the trap flag set, the page
// read-only again after the step).
constexpr size_t MaxWatched = 8;
HMODULE WatchedModule = nullptr;
uintptr_t Watched[MaxWatched];
size_t WatchedCount = 0;
std::atomic<bool> WriteArmed{false};
std::atomic<bool> HeldAtWrite{false};
PVOID WriteHandler = nullptr;
constexpr uintptr_t PageSize = 4096;

void ProtectWatched(DWORD protection) {
  for (size_t i = 0; i < WatchedCount; ++i) {
    DWORD before;
    VirtualProtect(reinterpret_cast<void*>(Watched[i] & ~(PageSize - 1)), PageSize, protection, &before);
  }
}
bool OnWatchedPage(uintptr_t address) {
  for (size_t i = 0; i < WatchedCount; ++i) {
    if ((Watched[i] & ~(PageSize - 1)) == (address & ~(PageSize - 1))) return true;
  }
  return false;
}
bool IsWatched(uintptr_t address) {
  for (size_t i = 0; i < WatchedCount; ++i) {
    if (address >= Watched[i] && address < Watched[i] + sizeof(double)) return true;
  }
  return false;
}
void SetTrapFlag(CONTEXT& context, bool on) {
  if (on) context.EFlags |= 0x100;
  else context.EFlags &= ~0x100u;
}

LONG CALLBACK HoldWrite(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& r = *info->ExceptionRecord;
  if (r.ExceptionCode == EXCEPTION_SINGLE_STEP && WatchedCount != 0) {
    if (WriteArmed.load()) ProtectWatched(PAGE_READONLY);
    SetTrapFlag(*info->ContextRecord, false);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r.NumberParameters < 2 || r.ExceptionInformation[0] != 1 ||
      !OnWatchedPage(r.ExceptionInformation[1])) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  ProtectWatched(PAGE_READWRITE);
  if (IsWatched(r.ExceptionInformation[1]) && InCode(WatchedModule, InstructionPointer(*info->ContextRecord)) &&
      WriteArmed.exchange(false)) {
    HeldAtWrite.store(true);
    HeldThread.store(GetCurrentThreadId());
    SetEvent(HoldReached);
    WaitForSingleObject(HoldLetGo, INFINITE);
    SetEvent(HoldDone);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (WriteArmed.load()) SetTrapFlag(*info->ContextRecord, true);
  return EXCEPTION_CONTINUE_EXECUTION;
}

void StopAtRead(char** args, size_t count) {
  HMODULE module = count == 2 ? ParseModule(args[1]) : nullptr;
  if (module == nullptr) return Answer("error usage: stop-at-read MODULE");
  if (!PointImport(module, "ReadFile", reinterpret_cast<void*>(&StoppingReadFile), &PassedReadFile)) {
    return Answer("error the module imports no ReadFile");
  }
  HeldThread.store(0);
  HeldAtWrite.store(false);
  ResetEvent(HoldReached);
  ResetEvent(HoldLetGo);
  ResetEvent(HoldDone);
  HoldArmed.store(true);
  Answer("ok");
}

void StopAtWrite(char** args, size_t count) {
  HMODULE module = count == 3 ? ParseModule(args[1]) : nullptr;
  uint64_t bits;
  if (module == nullptr || !ParseNumber(args[2], 16, &bits)) return Answer("error usage: stop-at-write MODULE BITS");
  if (WriteArmed.load()) return Answer("error a write is held already");
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  WatchedCount = 0;
  for (WORD s = 0; s < nt->FileHeader.NumberOfSections; ++s, ++section) {
    if ((section->Characteristics & IMAGE_SCN_MEM_WRITE) == 0) continue;
    const unsigned char* at = base + section->VirtualAddress;
    for (size_t i = 0; i + sizeof bits <= section->Misc.VirtualSize; i += sizeof bits) {
      if (std::memcmp(at + i, &bits, sizeof bits) != 0) continue;
      if (WatchedCount == MaxWatched) return Answer("error more than %u places hold it", static_cast<unsigned>(MaxWatched));
      Watched[WatchedCount++] = reinterpret_cast<uintptr_t>(at + i);
    }
  }
  if (WatchedCount == 0) return Answer("error no place in the module holds it");
  WatchedModule = module;
  if (WriteHandler == nullptr) WriteHandler = AddVectoredExceptionHandler(1, HoldWrite);
  HeldThread.store(0);
  HeldAtWrite.store(false);
  ResetEvent(HoldReached);
  ResetEvent(HoldLetGo);
  ResetEvent(HoldDone);
  WriteArmed.store(true);
  ProtectWatched(PAGE_READONLY);
  Answer("ok places=%u", static_cast<unsigned>(WatchedCount));
}

void Reached(char** args, size_t count) {
  uint64_t limit;
  if (count != 2 || !ParseNumber(args[1], 10, &limit)) return Answer("error usage: stop-reached MS");
  if (WaitForSingleObject(HoldReached, static_cast<DWORD>(limit)) != WAIT_OBJECT_0) {
    return Answer("error no read was held%s", Report().c_str());
  }
  for (size_t i = 0; i < CallerCount; ++i) {
    if (Callers[i].id == HeldThread.load()) return Answer("ok caller=%u", static_cast<unsigned>(i));
  }
  Answer("error the read was held on thread %lu, no caller", static_cast<unsigned long>(HeldThread.load()));
}

void StopInDll(char** args, size_t count) {
  HMODULE module = count == 4 ? ParseModule(args[1]) : nullptr;
  Caller* c = count == 4 ? ParseCaller(args[2]) : nullptr;
  uint64_t limit;
  if (module == nullptr || c == nullptr || !ParseNumber(args[3], 10, &limit) || c->state != State::Running) {
    return Answer("error usage: stop-in-dll MODULE I MS (a running caller)");
  }
  const DWORD start = GetTickCount();
  uintptr_t at = 0;  // where the last look saw it
  for (uint32_t tries = 1;; ++tries) {
    // Only once it has made a call: a thread that has not may still be in
    // the DLL's thread-attach, under the loader's lock.
    if (c->called.load()) {
      if (SuspendThread(c->thread) == static_cast<DWORD>(-1)) return Answer("error SuspendThread failed code=%lu", GetLastError());
      if (InstructionPointerOf(c->thread, &at) && InCode(module, at)) {
        c->state = State::Suspended;
        return Answer("ok tries=%u", tries);
      }
      ResumeThread(c->thread);
    }
    if (GetTickCount() - start > limit) {
      return Answer("error never seen in the module's code in %u tries (last seen at %s)", tries,
                    at == 0 ? "no place: no look read its context" : PlaceText(at).c_str());
    }
    // Lets it run on a little before the next look.
    Sleep(tries % 4);
  }
}

void StopSuspend(Caller& c) {
  if (c.state != State::Running) return Answer("error the caller is not running");
  if (SuspendThread(c.thread) == static_cast<DWORD>(-1)) return Answer("error SuspendThread failed code=%lu", GetLastError());
  c.state = State::Suspended;
  Answer("ok");
}

void StopTerminate(Caller& c) {
  if (c.state == State::Ended) return Answer("error the caller has ended");
  if (!TerminateThread(c.thread, 0xDEAD)) return Answer("error TerminateThread failed code=%lu", GetLastError());
  if (WaitForSingleObject(c.thread, StopWaitMs) != WAIT_OBJECT_0) return Answer("error the caller did not end");
  c.state = State::Ended;
  Answer("ok");
}

void StopResume(Caller& c) {
  if (c.state != State::Suspended && !(c.state == State::Running && c.id == HeldThread.load())) {
    return Answer("error the caller is neither suspended nor held");
  }
  if (c.state == State::Suspended && ResumeThread(c.thread) == static_cast<DWORD>(-1)) {
    return Answer("error ResumeThread failed code=%lu", GetLastError());
  }
  c.state = State::Running;
  if (c.id != HeldThread.load()) return Answer("ok");
  HeldThread.store(0);
  SetEvent(HoldLetGo);
  if (WaitForSingleObject(HoldDone, StopWaitMs) != WAIT_OBJECT_0) return Answer("error the held call did not go on");
  if (HeldAtWrite.exchange(false)) return Answer("ok");
  Answer("ok read=%d", HeldReadByte.load() ? 1 : 0);
}

void StopCommand(char** args, size_t count, void (*stop)(Caller&)) {
  Caller* c = count == 2 ? ParseCaller(args[1]) : nullptr;
  if (c == nullptr) return Answer("error usage: %s I", args[0]);
  stop(*c);
}

}  // namespace

void LetHeldGo() { SetEvent(HoldLetGo); }
void HoldAgain() { ResetEvent(HoldLetGo); }

}  // namespace stopped_threads

bool RunStopPointCommand(char** args, size_t count) {
  using namespace stopped_threads;
  const std::string command = args[0];
  if (command == "stop-at-read") StopAtRead(args, count);
  else if (command == "stop-at-write") StopAtWrite(args, count);
  else if (command == "stop-reached") Reached(args, count);
  else if (command == "stop-in-dll") StopInDll(args, count);
  else if (command == "stop-suspend") StopCommand(args, count, StopSuspend);
  else if (command == "stop-terminate") StopCommand(args, count, StopTerminate);
  else if (command == "stop-resume") StopCommand(args, count, StopResume);
  else return false;
  return true;
}
