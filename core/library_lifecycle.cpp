// Start-up and finalisation. Start-up runs once per load, before any export
// can be called: the serial unit already holds its values at load, then the
// port is chosen (the one the file's name gives, thermcom12.dll: COM12, else
// the deliverable's own), the line settings are set and the port's open is
// started on a thread of its own: start-up waits for nothing, since it runs
// under the loader's lock and an open can hang for seconds. A failed open
// still loads: it shows only as analog inputs that do not change until the
// port is there.
#include "deliverable.h"
#include "module_file.h"
#include "port_choice.h"
#include "port_from_file_name.h"
#include "caller_cells.h"
#include "ucommw32.h"

namespace {

const char LineSettings[] = "baud=9600 parity=n data=8 stop=1";

void StartUp(const char* loadedFrom) {
  ThreadsStart();
  ChoosePort(PortFromFileName(loadedFrom, DeliverableFamily, LibraryExtension),
             FileNameFindsPort(loadedFrom, DeliverableFamily, LibraryExtension));
  PortName = ChosenPortName;
  PortSettings = LineSettings;
  OpenPort();
}

// Closing at unload lets a later load in the same process open the port
// again; at process exit the system closes it anyway. Takes neither lock:
// at exit a thread may have been stopped holding one.
void Finalise(bool unloadedByHost) {
  if (!unloadedByHost) return;
  ClosePort();
  ThreadsEnd();
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) StartUp(LoadedFilePath(instance));
  if (reason == DLL_THREAD_DETACH) ThreadEnded();
  if (reason == DLL_PROCESS_DETACH) Finalise(reserved == nullptr);
  return TRUE;
}
#else
__attribute__((constructor)) static void LibraryLoaded() { StartUp(LoadedFilePath(nullptr)); }
__attribute__((destructor)) static void LibraryUnloaded() { Finalise(true); }
#endif
