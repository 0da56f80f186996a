// Commands of the test host that put a pass-through hook between a DLL and
// the kernel32 functions it uses on its port and to start its open
// attempts, so that a test can make happen what a pty cannot: a status
// query or reads failing as on a pulled adapter, an open that takes seconds
// or does not return, a caller held at the start of an attempt.
//
//   hook-load NAME                  -> ok
//       the next module loaded whose file name is NAME (any case) has its
//       imports of the functions below pointed at the host before its
//       start-up runs, so its calls at load, from the host's calls and from
//       threads of its own all pass through the hook. Counts, trace and
//       rules start again; held calls are let go.
//   hook-rule FUNCTION N[-[M]] ACTION -> ok
//       applies ACTION to FUNCTION's Nth call from now (N-M: the Nth to the
//       Mth; N-: the Nth and every later one), N and M decimal. ACTION:
//         fail=E      the call is not made; it fails with error E (decimal)
//         delay=MS    the call is made after MS milliseconds
//         hold        the call is made once hook-release comes
//   hook-release                    -> ok
//       lets every held call go on, and those held later.
//   hook-clear                      -> ok
//       ends every rule: later calls pass as they come.
//   hook-counts                     -> ok hooked=0|1 held=N thread=T FUNCTION=N ...
//       whether the module was hooked, the calls being held now, the host's
//       command thread, and the calls per function (decimal).
//   hook-trace FROM                 -> ok next=K trace=ENTRY,ENTRY,...
//       the calls from the FROMth on (from 0; K is where the next look
//       starts), at most MaxReported per answer, in the order they began
//       (the order they passed the hook). ENTRY is
//       FUNCTION/THREAD/HANDLE/RESULT/ERROR/MS[*REPEAT]: thread id, handle
//       and result in hex (CreateFile: no handle, 0; result the handle
//       opened), the error (decimal, 0 when the call succeeded), the call's
//       milliseconds including a scripted delay; REPEAT for that many equal
//       calls in a row (MS their longest). An empty trace is "trace=-".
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

struct Hooked {
  const char* name;
  void* hook;
  void* system = nullptr;  // what the import led to before
};
extern Hooked Functions[FunctionCount];

template <typename F>
F System(Function f) {
  return reinterpret_cast<F>(Functions[f].system);
}

// A script rule: calls first to last (ordinals from 1) of one function.
enum class Action { Fail, Delay, Hold };
struct Rule {
  std::atomic<bool> active{false};
  Function function = FunctionCount;
  uint32_t first = 0;
  uint32_t last = 0;
  Action action = Action::Fail;
  DWORD value = 0;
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
  DWORD milliseconds;
};
// Enough for minutes of one-byte reads; later calls are counted only.
constexpr uint32_t TraceCapacity = 1 << 17;
TraceEntry Trace[TraceCapacity];
std::atomic<uint32_t> TraceNext{0};
constexpr uint32_t MaxReported = 512;

std::atomic<uint32_t> Calls[FunctionCount];
std::atomic<int> Holding{0};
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

Passage Arrive(Function f) {
  Passage p{f, TraceNext.fetch_add(1), GetTickCount()};
  const uint32_t ordinal = Calls[f].fetch_add(1) + 1;
  const size_t rules = RuleCount.load();
  for (size_t i = 0; i < rules; ++i) {
    const Rule& r = Rules[i];
    if (!r.active.load() || r.function != f || ordinal < r.first || ordinal > r.last) continue;
    if (r.action == Action::Fail) {
      p.fail = true;
      p.error = r.value;
    } else if (r.action == Action::Delay) {
      Sleep(r.value);
    } else {
      ++Holding;
      WaitForSingleObject(Released, INFINITE);
      --Holding;
    }
  }
  return p;
}

// Records the call; a failed call's error is set again for the caller.
void Leave(const Passage& p, uintptr_t handle, uintptr_t result, bool failed) {
  const DWORD error = failed ? (p.fail ? p.error : GetLastError()) : 0;
  if (p.slot < TraceCapacity) {
    TraceEntry& e = Trace[p.slot];
    e.function = p.function;
    e.thread = GetCurrentThreadId();
    e.handle = handle;
    e.result = result;
    e.error = error;
    e.milliseconds = GetTickCount() - p.start;
    e.ready.store(true);
  }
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
    {"CreateFileA", reinterpret_cast<void*>(&HookCreateFileA)},
    {"CreateFileW", reinterpret_cast<void*>(&HookCreateFileW)},
    {"SetupComm", OnHandle<SetupCommFunction, DWORD, DWORD>()},
    {"GetCommState", OnHandle<GetCommStateFunction, LPDCB>()},
    {"SetCommState", OnHandle<SetCommStateFunction, LPDCB>()},
    {"SetCommTimeouts", OnHandle<SetCommTimeoutsFunction, LPCOMMTIMEOUTS>()},
    {"ClearCommError", OnHandle<ClearCommErrorFunction, LPDWORD, LPCOMSTAT>()},
    {"ReadFile", reinterpret_cast<void*>(&HookReadFile)},
    {"CloseHandle", OnHandle<CloseHandleFunction>()},
    {"GetModuleHandleExW", reinterpret_cast<void*>(&HookGetModuleHandleExW)},
    {"CreateThread", reinterpret_cast<void*>(&HookCreateThread)},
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
  for (Hooked& h : Functions) {
    void* previous = nullptr;
    // A function the module does not import keeps no system entry; the
    // module cannot call it through the hook either.
    if (PointImport(module, h.name, h.hook, &previous) && previous != nullptr) h.system = previous;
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
  if (!Listening()) return Answer("error hook-load: no load notices from the loader");
  SetEvent(Released);
  RuleCount.store(0);
  for (Rule& r : Rules) r.active.store(false);
  for (auto& c : Calls) c.store(0);
  for (TraceEntry& e : Trace) e.ready.store(false);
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
  if (count != 4) return Answer("error usage: hook-rule FUNCTION N[-[M]] fail=E|delay=MS|hold");
  int f = 0;
  while (f < FunctionCount && std::strcmp(Functions[f].name, args[1]) != 0) ++f;
  if (f == FunctionCount) return Answer("error hook-rule: no hooked function %s", args[1]);
  char* end;
  unsigned long first, last;
  if (!ParseDecimal(args[2], &end, &first) || first == 0) return Answer("error hook-rule: bad calls %s", args[2]);
  if (*end == '\0') {
    last = first;
  } else if (std::strcmp(end, "-") == 0) {
    last = 0xFFFFFFFFul;
  } else if (*end != '-' || !ParseDecimal(end + 1, &end, &last) || *end != '\0' || last < first) {
    return Answer("error hook-rule: bad calls %s", args[2]);
  }
  Action action;
  unsigned long value = 0;
  if (std::strncmp(args[3], "fail=", 5) == 0 && ParseDecimal(args[3] + 5, &end, &value) && *end == '\0') {
    action = Action::Fail;
  } else if (std::strncmp(args[3], "delay=", 6) == 0 && ParseDecimal(args[3] + 6, &end, &value) && *end == '\0') {
    action = Action::Delay;
  } else if (std::strcmp(args[3], "hold") == 0) {
    action = Action::Hold;
  } else {
    return Answer("error hook-rule: bad action %s", args[3]);
  }
  const size_t i = RuleCount.load();
  if (i == MaxRules) return Answer("error hook-rule: no room for more rules");
  Rule& r = Rules[i];
  const uint32_t before = Calls[f].load();
  r.function = static_cast<Function>(f);
  r.first = before + static_cast<uint32_t>(first);
  r.last = last == 0xFFFFFFFFul ? UINT32_MAX : before + static_cast<uint32_t>(last);
  r.action = action;
  r.value = static_cast<DWORD>(value);
  r.active.store(true);
  RuleCount.store(i + 1);
  Answer("ok");
}

void Counts() {
  char text[1024];
  int length = std::snprintf(text, sizeof text, "ok hooked=%d held=%d thread=%lX", ModuleHooked.load() ? 1 : 0,
                             Holding.load(), CommandThread);
  for (int f = 0; f < FunctionCount; ++f) {
    length += std::snprintf(text + length, sizeof text - length, " %s=%lu", Functions[f].name,
                            static_cast<unsigned long>(Calls[f].load()));
  }
  Answer("%s", text);
}

bool SameCall(const TraceEntry& a, const TraceEntry& b) {
  return a.function == b.function && a.thread == b.thread && a.handle == b.handle && a.result == b.result &&
         a.error == b.error;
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
    length += std::snprintf(text + length, sizeof text - length, "%s%s/%lX/%llX/%llX/%lu/%lu", length == 0 ? "" : ",",
                            Functions[e.function].name, e.thread, static_cast<unsigned long long>(e.handle),
                            static_cast<unsigned long long>(e.result), e.error, longest);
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
