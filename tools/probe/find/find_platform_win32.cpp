// Finding instruments on Windows: the COM ports the system knows, and the
// kit's driver files.
#include <windows.h>

#include <memory>
#include <set>

#include "find/find_platform.h"
#include "messages.h"
#include "probe_platform.h"

namespace {

// The ports that the serial drivers have announced (USB adapters among
// them), as HARDWARE\DEVICEMAP\SERIALCOMM lists them: COM numbers, and any
// other names as they are. Wine lists there the ports of
// HKLM\Software\Wine\Ports too.
void AnnouncedPorts(std::set<unsigned>* numbers, std::set<std::string>* others) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD index = 0;; ++index) {
    char name[256];
    BYTE data[256];
    DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
    const LONG status = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize] = '\0';
    const std::string port(reinterpret_cast<const char*>(data));
    const unsigned number = ComNumber(port);
    if (number != 0) numbers->insert(number);
    else if (!port.empty()) others->insert(port);
  }
  RegCloseKey(key);
}

// The kit's folder when the probe runs from one of its halves (x86\ or
// x64\), with its separator; empty otherwise.
std::string KitFolder() {
  const std::string own = ProgramDirectory();
  if (own.size() < 5 || (own[own.size() - 5] != '\\' && own[own.size() - 5] != '/')) return "";
  const std::string half = LowerCase(own.substr(own.size() - 4, 3));
  return half == "x86" || half == "x64" ? own.substr(0, own.size() - 4) : "";
}

}  // namespace

std::vector<std::string> SystemSerialPorts() {
  std::set<unsigned> numbers;
  std::set<std::string> others;
  AnnouncedPorts(&numbers, &others);
  // The COM names the system defines, announced or not.
  for (unsigned n = 1; n <= ComPortsMax; ++n) {
    char target[1024];
    if (QueryDosDeviceA(("COM" + std::to_string(n)).c_str(), target, sizeof target) != 0) numbers.insert(n);
  }
  std::vector<std::string> ports;
  for (unsigned n : numbers) ports.push_back("COM" + std::to_string(n));
  ports.insert(ports.end(), others.begin(), others.end());
  return ports;
}

std::string DriverFileAdvice(Instrument instrument, const std::string& port) {
  const unsigned number = ComNumber(port);
  if (number == 0) return Text(MessageId::FindNoDriverFile);
  const std::string file = DriverStem(instrument, number) + ".dll";
  if (number <= KitPortsMax) return Text(MessageId::FindKitFiles, {file});
  // A copy made and renamed already, in either half of the kit, is not asked for again.
  const std::string kit = KitFolder();
  const bool x86 = !kit.empty() && FileExists(kit + "x86\\" + file);
  const bool x64 = !kit.empty() && FileExists(kit + "x64\\" + file);
  const MessageId advice = x86 && x64 ? MessageId::FindKitFilesCopied
                           : x86      ? MessageId::FindKitFilesCopiedX86
                           : x64      ? MessageId::FindKitFilesCopiedX64
                                      : MessageId::FindKitFilesRenamed;
  return Text(advice, {DriverStem(instrument, 1) + ".dll", file});
}

// The driver searches the COM ports the system lists.
std::string FindingFileAdvice(Instrument instrument, const std::string& port) {
  if (ComNumber(port) == 0) return "";
  return Text(MessageId::FindKitFiles, {std::string(Family(instrument)) + ".dll"});
}

namespace {

DWORD WINAPI RunTask(void* parameter) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(parameter));
  (*task)();
  return 0;
}

}  // namespace

void RunApart(std::function<void()> task) {
  auto* apart = new std::function<void()>(std::move(task));
  HANDLE thread = CreateThread(nullptr, 0, RunTask, apart, 0, nullptr);
  if (thread != nullptr) {
    CloseHandle(thread);
    return;
  }
  RunTask(apart);  // no thread to spare: in this one, then
}
