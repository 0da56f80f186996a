// Commands of the test host that put a pass-through hook between a DLL and
// the kernel32 functions it uses on its port and to start its open
// attempts, so that a test can make happen what a pty cannot: a status
// query or reads failing as on a pulled adapter, an open that takes seconds
// or does not return, a caller held or ended at the start of an attempt.
//
//   hook-load NAME                  -> ok
//       the next module loaded whose file name is NAME (any case) has its
//       imports of the functions below pointed at the host before its
//       start-up runs, so its calls at load, from the host's calls and from
//       threads of its own all pass through the hook. Counts, trace, rules
//       and ended threads start again; held calls are let go.
//   hook-rule RULES                 -> ok
//       port-fault rules (port_faults.h: "FUNCTION CALLS ACTION; ..."),
//       their calls counted from now, on any function below, with the
//       actions fail=E, delay=MS, hold (the call is made once hook-release
//       comes) and end (the thread is ended there by TerminateThread).
//   hook-release                    -> ok
//       lets every held call go on, and those held later.
//   hook-clear                      -> ok
//       ends every rule: later calls pass as they come.
//   hook-counts                     -> ok hooked=0|1 held=N ended=N thread=T FUNCTION=N ...
//       whether the module was hooked, the calls being held now, the
//       threads an end rule ended that are gone, the host's command
//       thread, and the calls per function (decimal).
//   hook-trace FROM                 -> ok next=K trace=ENTRY,ENTRY,...
//       the calls from the FROMth on (from 0; K is where the next look
//       starts), at most MaxReported per answer, in the order they began
//       (the order they passed the hook). ENTRY is
//       FUNCTION/THREAD/HANDLE/RESULT/ERROR/MS[*REPEAT]: thread id, handle
//       and result in hex (CreateFile: no handle, 0; result the handle
//       opened), the error (decimal, 0 when the call succeeded; "end", with
//       handle and result 0, for a call whose thread was ended there), the
//       call's milliseconds including a scripted delay; REPEAT for that many
//       equal calls in a row (MS their longest). An empty trace is "trace=-".
//
// Hooks are written for threads stopped anywhere: no lock is taken, and a
// held call waits on an event only.
#include "import_hook.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code_patch.h"
#include "host_answer.h"
#include "port_faults.h"

namespace {

enum Function {
  CreateFileAFunction,
  CreateFileWFunction,
  SetupCommFunction,
  GetCommStateFunction,
  SetCommStateFunction,
  SetCommTimeoutsFunction,
  ClearCommErrorFunction,
  ReadFileFunction,
  CloseHandleFunction,
  GetModuleHandleExWFunction,
  CreateThreadFunction,
  FunctionCount
};

constexpr unsigned Actions = ActionBit(FaultAction::Fail) | ActionBit(FaultAction::Delay) |
                             ActionBit(FaultAction::Hold) | ActionBit(FaultAction::End);
// The functions by name, in the order above, and what rules may do to them.
const FaultFunction Names[FunctionCount] = {
    {"CreateFileA", Actions},    {"CreateFileW", Actions},        {"SetupComm", Actions},
    {"GetCommState", Actions},   {"SetCommState", Actions},       {"SetCommTimeouts", Actions},
    {"ClearCommError", Actions}, {"ReadFile", Actions},           {"CloseHandle", Actions},
    {"GetModuleHandleExW", Actions}, {"CreateThread", Actions},
};

struct Hooked {
  void* hook;
  void* system = nullptr;  // what the import led to before
};
extern Hooked Functions[FunctionCount];

template <typename F>
F System(Function f) {
  return reinterpret_cast<F>(Functions[f].system);
}

// A rule of hook-rule, its calls counted from the hook's start.
struct Rule {
  std::atomic<bool> active{false};
  PortFault fault;
};
constexpr size_t MaxRules = 32;
Rule Rules[MaxRules];
std::atomic<size_t> RuleCount{0};

struct TraceEntry {
  std::atomic<bool> ready{false};
  Function function;
  DWORD thread;
  uintptr_t handle;
  uintptr_t result;
  DWORD error;
  bool ended;
  DWORD milliseconds;
};
// Enough for minutes of one-byte reads; later calls are counted only.
constexpr uint32_t TraceCapacity = 1 << 17;
TraceEntry Trace[TraceCapacity];
std::atomic<uint32_t> TraceNext{0};
constexpr uint32_t MaxReported = 512;

std::atomic<uint32_t> Calls[FunctionCount];
std::atomic<int> Holding{0};
// The threads an end rule ended, each a handle of its own to wait on.
constexpr size_t MaxEnded = 32;
std::atomic<HANDLE> Ended[MaxEnded];
std::atomic<size_t> EndedCount{0};
std::atomic<bool> ModuleHooked{false};
HANDLE Released = nullptr;  // manual reset
char Armed[MAX_PATH];       // the file name hook-load waits for; "" when none
DWORD CommandThread = 0;

// What a call passing the hook is to do, decided as it arrives.
struct Passage {
  Function function;
  uint32_t slot;
  DWORD start;
  bool fail = false;
  DWORD error = 0;
};

void Record(const Passage& p, uintptr_t handle, uintptr_t result, DWORD error, bool ended) {
  if (p.slot >= TraceCapacity) return;
  TraceEntry& e = Trace[p.slot];
  e.function = p.function;
  e.thread = GetCurrentThreadId();
  e.handle = handle;
  e.result = result;
  e.error = error;
  e.ended = ended;
  e.milliseconds = GetTickCount() - p.start;
  e.ready.store(true);
}

// The threads an end rule holds, waiting for the ender thread to end them.
std::atomic<HANDLE> Ending[MaxEnded];
HANDLE EndRequested = nullptr;  // auto reset

// Ends held callers with TerminateThread from a thread of its own, as a
// host thread is ended by another: a thread that ends itself with
// TerminateThread runs Wine's own thread exit, which is not what is tested
// (and under an emulated 32-bit Wine it has broken later loads).
DWORD WINAPI Ender(LPVOID) {
  for (;;) {
    WaitForSingleObject(EndRequested, INFINITE);
    for (std::atomic<HANDLE>& slot : Ending) {
      if (HANDLE thread = slot.exchange(nullptr)) {
        TerminateThread(thread, 0xDEAD);
        CloseHandle(thread);
      }
    }
  }
}

// Ends the calling thread where it stands, as TerminateThread from another
// thread does: no thread notification runs, nothing it holds is let go.
void EndHere(const Passage& p) {
  Record(p, 0, 0, 0, true);
  HANDLE self = nullptr;
  HANDLE ending = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &ending, THREAD_TERMINATE, FALSE, 0);
  const size_t i = EndedCount.fetch_add(1);
  if (i < MaxEnded) {
    Ended[i].store(self);
    Ending[i].store(ending);
    SetEvent(EndRequested);
  }
  for (;;) Sleep(INFINITE);  // until the ender ends it
}

Passage Arrive(Function f) {
  Passage p{f, TraceNext.fetch_add(1), GetTickCount()};
  const uint32_t ordinal = Calls[f].fetch_add(1) + 1;
  CallFaults faults;
  const size_t rules = RuleCount.load();
  for (size_t i = 0; i < rules; ++i) {
    if (Rules[i].active.load() && Covers(Rules[i].fault, f, ordinal)) AddFault(Rules[i].fault, faults);
  }
  if (faults.delayMs > 0) Sleep(faults.delayMs);
  if (faults.hold) {
    ++Holding;
    WaitForSingleObject(Released, INFINITE);
    --Holding;
  }
  if (faults.end) EndHere(p);
  p.fail = faults.fail;
  p.error = faults.error;
  return p;
}

// Records the call; a failed call's error is set again for the caller.
void Leave(const Passage& p, uintptr_t handle, uintptr_t result, bool failed) {
  const DWORD error = failed ? (p.fail ? p.error : GetLastError()) : 0;
  Record(p, handle, result, error, false);
  if (failed) SetLastError(error);
}

uintptr_t Value(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

template <typename Text>
HANDLE Open(Function f, Text name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
            DWORD flags, HANDLE model) {
  const Passage p = Arrive(f);
  typedef HANDLE(WINAPI * Opener)(Text, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  const HANDLE h = p.fail ? INVALID_HANDLE_VALUE : System<Opener>(f)(name, access, share, security, creation, flags, model);
  Leave(p, 0, Value(h), h == INVALID_HANDLE_VALUE);
  return h;
}

HANDLE WINAPI HookCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                              DWORD flags, HANDLE model) {
  return Open(CreateFileAFunction, name, access, share, security, creation, flags, model);
}
HANDLE WINAPI HookCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD creation, DWORD flags, HANDLE model) {
  return Open(CreateFileWFunction, name, access, share, security, creation, flags, model);
}

// The functions that take the handle first and answer a BOOL.
template <Function f, typename... Rest>
BOOL WINAPI HookOnHandle(HANDLE h, Rest... rest) {
  const Passage p = Arrive(f);
  typedef BOOL(WINAPI * Call)(HANDLE, Rest...);
  const BOOL ok = p.fail ? FALSE : System<Call>(f)(h, rest...);
  Leave(p, Value(h), static_cast<uintptr_t>(ok), !ok);
  return ok;
}

BOOL WINAPI HookReadFile(HANDLE h, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read != nullptr) *read = 0;
  return HookOnHandle<ReadFileFunction>(h, buffer, size, read, overlapped);
}

// The start of the DLL's open attempts: the reference on the library its
// thread keeps, and the thread. The trace's handle is the module's, or
// the thread's start address; the result the BOOL, or the thread handle.
BOOL WINAPI HookGetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module) {
  const Passage p = Arrive(GetModuleHandleExWFunction);
  typedef BOOL(WINAPI * Call)(DWORD, LPCWSTR, HMODULE*);
  const BOOL ok = p.fail ? FALSE : System<Call>(GetModuleHandleExWFunction)(flags, name, module);
  Leave(p, ok && module != nullptr ? Value(*module) : 0, static_cast<uintptr_t>(ok), !ok);
  return ok;
}

HANDLE WINAPI HookCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD id) {
  const Passage p = Arrive(CreateThreadFunction);
  typedef HANDLE(WINAPI * Call)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
  const HANDLE h = p.fail ? nullptr : System<Call>(CreateThreadFunction)(security, stack, start, parameter, flags, id);
  Leave(p, reinterpret_cast<uintptr_t>(start), Value(h), h == nullptr);
  return h;
}

template <Function f, typename... Rest>
void* OnHandle() {
  return reinterpret_cast<void*>(&HookOnHandle<f, Rest...>);
}

Hooked Functions[FunctionCount] = {
    {reinterpret_cast<void*>(&HookCreateFileA)},
    {reinterpret_cast<void*>(&HookCreateFileW)},
    {OnHandle<SetupCommFunction, DWORD, DWORD>()},
    {OnHandle<GetCommStateFunction, LPDCB>()},
    {OnHandle<SetCommStateFunction, LPDCB>()},
    {OnHandle<SetCommTimeoutsFunction, LPCOMMTIMEOUTS>()},
    {OnHandle<ClearCommErrorFunction, LPDWORD, LPCOMSTAT>()},
    {reinterpret_cast<void*>(&HookReadFile)},
    {OnHandle<CloseHandleFunction>()},
    {reinterpret_cast<void*>(&HookGetModuleHandleExW)},
    {reinterpret_cast<void*>(&HookCreateThread)},
};

// The loader's notice of a module just mapped, its imports bound and its
// start-up not yet run: the one moment an import hook sees the open at
// load. (A jump written over kernel32's code would see it too, but also
// every call of the host's own, and could not pass a call on without
// copying the code it overwrote.)
struct LoaderText {
  USHORT length;
  USHORT capacity;
  PWSTR buffer;
};
struct LoadNotice {
  ULONG flags;
  const LoaderText* fullName;
  const LoaderText* baseName;
  PVOID base;
  ULONG size;
};
constexpr ULONG ModuleLoaded = 1;
typedef VOID(CALLBACK* LoadNoticeFunction)(ULONG, const LoadNotice*, PVOID);
typedef LONG(NTAPI* RegisterLoadNotice)(ULONG, LoadNoticeFunction, PVOID, PVOID*);

void HookModule(HMODULE module) {
  for (int f = 0; f < FunctionCount; ++f) {
    void* previous = nullptr;
    // A function the module does not import keeps no system entry; the
    // module cannot call it through the hook either.
    Hooked& h = Functions[f];
    if (PointImport(module, Names[f].name, h.hook, &previous) && previous != nullptr) h.system = previous;
  }
  ModuleHooked.store(true);
}

VOID CALLBACK Noticed(ULONG reason, const LoadNotice* notice, PVOID) {
  if (reason != ModuleLoaded || Armed[0] == '\0' || notice->baseName == nullptr) return;
  const LoaderText& name = *notice->baseName;
  const size_t length = name.length / sizeof(wchar_t);
  if (length != std::strlen(Armed)) return;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = name.buffer[i];
    if (c >= 0x80 || std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(Armed[i])))
      return;
  }
  Armed[0] = '\0';
  HookModule(static_cast<HMODULE>(notice->base));
}

bool Listening() {
  static bool registered = false;
  if (registered) return true;
  auto reg = reinterpret_cast<RegisterLoadNotice>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrRegisterDllNotification")));
  PVOID cookie = nullptr;
  registered = reg != nullptr && reg(0, &Noticed, nullptr, &cookie) == 0;
  return registered;
}

void Load(char** args, size_t count) {
  if (count != 2 || std::strlen(args[1]) >= sizeof Armed) return Answer("error usage: hook-load NAME");
  if (Released == nullptr) Released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (Released == nullptr) return Answer("error hook-load: no event code=%lu", GetLastError());
  if (EndRequested == nullptr) {
    EndRequested = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE ender = EndRequested != nullptr ? CreateThread(nullptr, 64 * 1024, Ender, nullptr, 0, nullptr) : nullptr;
    if (ender == nullptr) return Answer("error hook-load: no ender thread code=%lu", GetLastError());
    CloseHandle(ender);
  }
  if (!Listening()) return Answer("error hook-load: no load notices from the loader");
  SetEvent(Released);
  RuleCount.store(0);
  for (Rule& r : Rules) r.active.store(false);
  for (auto& c : Calls) c.store(0);
  for (TraceEntry& e : Trace) e.ready.store(false);
  for (std::atomic<HANDLE>& h : Ended) {
    if (HANDLE ended = h.exchange(nullptr)) CloseHandle(ended);
  }
  EndedCount.store(0);
  TraceNext.store(0);
  ModuleHooked.store(false);
  ResetEvent(Released);
  CommandThread = GetCurrentThreadId();
  std::strcpy(Armed, args[1]);
  Answer("ok");
}

bool ParseDecimal(const char* text, char** end, unsigned long* value) {
  if (*text < '0' || *text > '9') return false;
  *value = std::strtoul(text, end, 10);
  return true;
}

void AddRule(char** args, size_t count) {
  if (count < 2) return Answer("error usage: hook-rule FUNCTION CALLS ACTION[; ...]");
  char text[512] = "";
  size_t length = 0;
  for (size_t i = 1; i < count; ++i) {
    const int added = std::snprintf(text + length, sizeof text - length, "%s%s", i == 1 ? "" : " ", args[i]);
    if (added < 0 || static_cast<size_t>(added) >= sizeof text - length) return Answer("error hook-rule: too long");
    length += static_cast<size_t>(added);
  }
  static PortFaults parsed;
  parsed.count = 0;
  char message[320];
  if (!ParsePortFaults(text, Names, FunctionCount, parsed, message, sizeof message)) {
    return Answer("error hook-rule: %s", message);
  }
  const size_t first = RuleCount.load();
  if (first + parsed.count > MaxRules) return Answer("error hook-rule: no room for more rules");
  for (size_t i = 0; i < parsed.count; ++i) {
    Rule& r = Rules[first + i];
    r.fault = parsed.rules[i];
    // Calls counted from now.
    const uint32_t before = Calls[r.fault.function].load();
    r.fault.first += before;
    if (r.fault.last != EveryLaterCall) r.fault.last += before;
    r.active.store(true);
  }
  RuleCount.store(first + parsed.count);
  Answer("ok");
}

void Counts() {
  char text[1024];
  int ended = 0;
  for (const std::atomic<HANDLE>& h : Ended) {
    const HANDLE thread = h.load();
    ended += thread != nullptr && WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
  }
  int length = std::snprintf(text, sizeof text, "ok hooked=%d held=%d ended=%d thread=%lX",
                             ModuleHooked.load() ? 1 : 0, Holding.load(), ended, CommandThread);
  for (int f = 0; f < FunctionCount; ++f) {
    length += std::snprintf(text + length, sizeof text - length, " %s=%lu", Names[f].name,
                            static_cast<unsigned long>(Calls[f].load()));
  }
  Answer("%s", text);
}

bool SameCall(const TraceEntry& a, const TraceEntry& b) {
  return a.function == b.function && a.thread == b.thread && a.handle == b.handle && a.result == b.result &&
         a.error == b.error && a.ended == b.ended;
}

void ReportTrace(char** args, size_t count) {
  char* end;
  unsigned long from;
  if (count != 2 || !ParseDecimal(args[1], &end, &from) || *end != '\0') return Answer("error usage: hook-trace FROM");
  static char text[MaxReported * 96 + 64];
  size_t length = 0;
  uint32_t i = static_cast<uint32_t>(from);
  const uint32_t next = TraceNext.load();
  const uint32_t stop = next < TraceCapacity ? next : TraceCapacity;
  for (uint32_t reported = 0; i < stop && reported < MaxReported && Trace[i].ready.load(); ++reported) {
    const TraceEntry& e = Trace[i];
    uint32_t repeat = 1;
    DWORD longest = e.milliseconds;
    while (i + repeat < stop && Trace[i + repeat].ready.load() && SameCall(e, Trace[i + repeat])) {
      if (Trace[i + repeat].milliseconds > longest) longest = Trace[i + repeat].milliseconds;
      ++repeat;
    }
    char error[16] = "end";
    if (!e.ended) std::snprintf(error, sizeof error, "%lu", e.error);
    length += std::snprintf(text + length, sizeof text - length, "%s%s/%lX/%llX/%llX/%s/%lu", length == 0 ? "" : ",",
                            Names[e.function].name, e.thread, static_cast<unsigned long long>(e.handle),
                            static_cast<unsigned long long>(e.result), error, longest);
    if (repeat > 1) length += std::snprintf(text + length, sizeof text - length, "*%lu", static_cast<unsigned long>(repeat));
    i += repeat;
  }
  Answer("ok next=%lu trace=%s", static_cast<unsigned long>(i), length == 0 ? "-" : text);
}

}  // namespace

bool RunImportHookCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "hook-load") == 0) {
    Load(args, count);
  } else if (std::strcmp(args[0], "hook-rule") == 0) {
    AddRule(args, count);
  } else if (std::strcmp(args[0], "hook-release") == 0) {
    if (Released != nullptr) SetEvent(Released);
    Answer("ok");
  } else if (std::strcmp(args[0], "hook-clear") == 0) {
    for (Rule& r : Rules) r.active.store(false);
    Answer("ok");
  } else if (std::strcmp(args[0], "hook-counts") == 0) {
    Counts();
  } else if (std::strcmp(args[0], "hook-trace") == 0) {
    ReportTrace(args, count);
  } else {
    return false;
  }
  return true;
}
