// hooked_start.exe PROGRAM [ARGUMENT...]: starts PROGRAM with port_hooks.dll
// (beside this file) loaded before PROGRAM's first instruction, waits for
// it, and exits with its exit status; 125 when it cannot be started so.
// The standard handles are PROGRAM's too.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

int Refuse(const wchar_t* what) {
  std::fwprintf(stderr, L"hooked_start: %ls (error %lu)\n", what, GetLastError());
  return 125;
}

// The command line after this program's own name.
std::wstring Rest(const wchar_t* line) {
  bool quoted = false;
  for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
    if (*line == L'"') quoted = !quoted;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

std::wstring HooksPath() {
  wchar_t path[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, size);
  return text.substr(0, text.find_last_of(L"\\/") + 1) + L"port_hooks.dll";
}

}  // namespace

int wmain() {
  std::wstring command = Rest(GetCommandLineW());
  if (command.empty()) return Refuse(L"no program given");
  const std::wstring hooks = HooksPath();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    return Refuse(L"cannot start the program");
  }
  // LoadLibraryW(hooks) in a thread of the program, before its own runs.
  const size_t bytes = (hooks.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process.hProcess, nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  HANDLE thread = nullptr;
  DWORD loaded = 0;
  if (remote == nullptr || !WriteProcessMemory(process.hProcess, remote, hooks.c_str(), bytes, nullptr) ||
      (thread = CreateRemoteThread(process.hProcess, nullptr, 0, load, remote, 0, nullptr)) == nullptr ||
      WaitForSingleObject(thread, 60000) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &loaded) || loaded == 0) {
    const int status = Refuse(L"cannot load port_hooks.dll into the program");
    TerminateProcess(process.hProcess, 125);
    return status;
  }
  CloseHandle(thread);
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
