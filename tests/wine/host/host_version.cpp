/*
 * Answers the version command by reading the whole version resource of the named file into one
 * buffer, then querying that buffer for the fixed version block, the translation list and six
 * strings of one string table. The three version.dll functions are resolved on first use and kept
 * for later commands. Strings go out as UTF-8 hex, so the answer stays one ASCII line.
 */
#include "host_version.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_answer.h"

namespace {

// version.dll is loaded on demand: the host, like the drivers, imports from
// KERNEL32.dll and msvcrt.dll only.
using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
struct VersionApi {
  SizeFunction size = nullptr;
  InfoFunction info = nullptr;
  QueryFunction query = nullptr;
};

bool LoadVersionApi(VersionApi* api) {
  const HMODULE dll = LoadLibraryA("version.dll");
  if (dll == nullptr) return false;
  api->size = reinterpret_cast<SizeFunction>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoSizeW")));
  api->info = reinterpret_cast<InfoFunction>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoW")));
  api->query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(GetProcAddress(dll, "VerQueryValueW")));
  return api->size != nullptr && api->info != nullptr && api->query != nullptr;
}

std::wstring Wide(const char* text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // n counts the terminator: "abc" gives 4, and the resize leaves 3; a failed count of 0 leaves an
  // empty string.
  std::wstring wide(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
  wide.resize(n > 0 ? n - 1 : 0);
  return wide;
}

std::string Utf8Hex(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? n : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], n, nullptr, nullptr);
  std::string hex;
  char pair[3];
  // Stopping at i + 1 < n leaves out the terminator: "A" (n = 2) gives just "41".
  for (int i = 0; i + 1 < n; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(utf8[i]));
    hex += pair;
  }
  return hex;
}

}  // namespace

void Version(char** args, size_t count) {
  if (count != 2 && count != 3) return Answer("error usage: version FILE [TABLE]");
  static VersionApi api;
  if (api.query == nullptr && !LoadVersionApi(&api)) return Answer("error cannot load version.dll");
  const std::wstring file = Wide(args[1]);
  DWORD ignored = 0;
  const DWORD size = api.size(file.c_str(), &ignored);
  if (size == 0) return Answer("error no version resource in %s (error %lu)", args[1], GetLastError());
  std::vector<unsigned char> data(size);
  if (!api.info(file.c_str(), 0, size, data.data())) {
    return Answer("error cannot read the version of %s (error %lu)", args[1], GetLastError());
  }

  void* value = nullptr;
  UINT length = 0;
  // The root path yields the fixed block; a value shorter than VS_FIXEDFILEINFO counts as missing
  // rather than being read past its end.
  if (!api.query(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return Answer("error %s: no fixed file information", args[1]);
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::string out;
  char buffer[160];
  // Splits a 32-bit version word into halves: 0x00050002 gives 5 as high and 2 as low, so each
  // MS/LS pair makes four dotted numbers.
  const auto part = [](DWORD word, bool high) { return static_cast<unsigned>(high ? HIWORD(word) : LOWORD(word)); };
  std::snprintf(buffer, sizeof buffer, "ok fixed=%u.%u.%u.%u product=%u.%u.%u.%u",
                part(fixed->dwFileVersionMS, true), part(fixed->dwFileVersionMS, false),
                part(fixed->dwFileVersionLS, true), part(fixed->dwFileVersionLS, false),
                part(fixed->dwProductVersionMS, true), part(fixed->dwProductVersionMS, false),
                part(fixed->dwProductVersionLS, true), part(fixed->dwProductVersionLS, false));
  out += buffer;

  // The translations list the string tables; Windows shows the one of the
  // user's language. Without TABLE, the first is read.
  if (!api.query(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    return Answer("%s", out.c_str());
  }
  const auto* translation = static_cast<const WORD*>(value);
  out += " translations=";
  // length is in bytes, so length / 2 counts WORDs and i steps one pair at a time: 8 bytes give
  // pairs at i = 0 and i = 2, printed as two LLLLCCCC names.
  for (UINT i = 0; i + 1 < length / 2; i += 2) {
    std::snprintf(buffer, sizeof buffer, "%s%04X%04X", i == 0 ? "" : ",", translation[i], translation[i + 1]);
    out += buffer;
  }
  wchar_t table[16];
  if (count == 3) {  // the name's own ASCII, widened
    if (std::strlen(args[2]) != 8) return Answer("error a table is named LLLLCCCC, not %s", args[2]);
    for (size_t i = 0; i <= 8; ++i) table[i] = static_cast<wchar_t>(args[2][i]);
  } else {
    // With no TABLE, the first pair names the table: 0x040C and 0x04B0 give 040C04B0.
    std::swprintf(table, 16, L"%04X%04X", translation[0], translation[1]);
  }
  std::snprintf(buffer, sizeof buffer, " translation=%ls", table);
  out += buffer;

  const struct {
    const char* key;
    const wchar_t* name;
  } strings[] = {{"description", L"FileDescription"},   {"fileversion", L"FileVersion"},
                 {"productversion", L"ProductVersion"}, {"originalfilename", L"OriginalFilename"},
                 {"internalname", L"InternalName"},     {"productname", L"ProductName"}};
  for (const auto& s : strings) {
    // For example \StringFileInfo\040C04B0\FileDescription; a value the table lacks fails the
    // query or has no length and is left out.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + s.name;
    if (api.query(data.data(), path.c_str(), &value, &length) && length > 0) {
      out += std::string(" ") + s.key + "=" + Utf8Hex(static_cast<const wchar_t*>(value));
    }
  }
  Answer("%s", out.c_str());
}
