// The ports on Windows: a driver for COMN opens COMN; the one a driver file
// was made for is in its version resource: each driver carries its own file
// name there (OriginalFilename, thermcom1.dll), which a copy keeps whatever
// it is renamed.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "drivers/driver_files.h"
#include "drivers/driver_ports.h"
#include "probe_platform.h"
#include "wide_text_win32.h"

namespace {

size_t Aligned(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

uint16_t Word(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Searches the version resource's tree of blocks, each: its length, its
// value's length, its type (1: text), its UTF-16 key, then its value and its
// children, each aligned on 4 bytes. The text value of key, or empty.
std::wstring FindText(const uint8_t* data, size_t begin, size_t end, const std::wstring& key) {
  for (size_t block = begin; block + 6 <= end;) {
    const size_t length = Word(data + block);
    if (length < 6 || block + length > end) return L"";
    const size_t blockEnd = block + length;
    std::wstring name;
    size_t at = block + 6;
    for (; at + 2 <= blockEnd && Word(data + at) != 0; at += 2) name += static_cast<wchar_t>(Word(data + at));
    const size_t value = Aligned(at + 2);
    const size_t valueLength = Word(data + block + 2);
    const bool text = Word(data + block + 4) == 1;
    const size_t valueBytes = text ? valueLength * 2 : valueLength;
    if (name == key && text && value + valueBytes <= blockEnd) {
      std::wstring found;
      for (size_t c = 0; c < valueLength && Word(data + value + 2 * c) != 0; ++c) {
        found += static_cast<wchar_t>(Word(data + value + 2 * c));
      }
      return found;
    }
    const std::wstring inside = FindText(data, Aligned(value + valueBytes), blockEnd, key);
    if (!inside.empty()) return inside;
    block = Aligned(blockEnd);
  }
  return L"";
}

}  // namespace

std::string DriverPortName(unsigned com) { return "COM" + std::to_string(com); }

unsigned DriverBuiltPort(const std::string& path) {
  // As data: nothing of the file runs, and a file of either word size opens.
  HMODULE file = LoadLibraryExW(Widen(FullPath(path)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (file == nullptr) return 0;
  std::wstring original;
  if (HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16))) {
    const DWORD size = SizeofResource(file, found);
    HGLOBAL loaded = LoadResource(file, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr) original = FindText(static_cast<const uint8_t*>(data), 0, size, L"OriginalFilename");
  }
  FreeLibrary(file);
  Instrument instrument;
  unsigned port = 0;
  return DriverOfFileName(Narrow(original), &instrument, &port) ? port : 0;
}
