/*
 * Reads a PE image from disk and checks it with gtest expectations: machine, format and DLL flag,
 * exports matched ordinal by ordinal against DriverExports, a sorted name table, and imports
 * limited to an allowed set of DLLs. Each failure names the file, and the checks go on after it.
 */
#include "pe_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "driver_interface.h"
#include "pe_image.h"

namespace wine_tests {
namespace {

constexpr uint16_t MachineI386 = 0x14C;
constexpr uint16_t MachineX86_64 = 0x8664;
constexpr uint16_t ImageFileDll = 0x2000;

// Import names are compared case-insensitively, because the allowed sets are written in lower case
// while an image may spell a name otherwise, as in KERNEL32.dll.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void ExpectImportsFrom(const std::string& path, const std::set<std::string>& allowed, const char* expected) {
  const PeImage image = ReadPeImage(path);
  for (const auto& dll : image.imports) {
    EXPECT_TRUE(allowed.count(Lower(dll))) << path << ": imports from " << dll << "; expected " << expected
                                           << " only";
  }
  // This check is case-sensitive: a kernel32 import spelled other than KERNEL32.dll passes the
  // allow-list but fails here.
  EXPECT_NE(std::find(image.imports.begin(), image.imports.end(), "KERNEL32.dll"), image.imports.end())
      << path << ": expected imports from KERNEL32.dll";
  EXPECT_FALSE(image.hasDelayImports) << path << ": has delay-loaded imports";
}

}  // namespace

void ExpectSystemImportsOnly(const std::string& path) {
  ExpectImportsFrom(path, {"kernel32.dll", "msvcrt.dll"}, "KERNEL32.dll and msvcrt.dll");
}

void ExpectProgramSystemImportsOnly(const std::string& path) {
  ExpectImportsFrom(path, {"kernel32.dll", "msvcrt.dll", "advapi32.dll"}, "KERNEL32.dll, msvcrt.dll and ADVAPI32.dll");
}

void ExpectDriverExports(const std::string& path, bool win64) {
  const PeImage image = ReadPeImage(path);
  EXPECT_EQ(image.machine, win64 ? MachineX86_64 : MachineI386) << path;
  EXPECT_EQ(image.pe32Plus, win64) << path << ": expected " << (win64 ? "PE32+" : "PE32");
  EXPECT_TRUE(image.characteristics & ImageFileDll) << path << ": not marked as a DLL";

  // Exports are keyed by ordinal, and each expected one that is found is erased, so whatever
  // remains after the loop is an export the interface does not declare.
  std::map<uint32_t, std::vector<std::string>> found;
  for (const auto& e : image.exports) found[e.ordinal] = e.names;
  for (const auto& s : DriverExports()) {
    const auto at = found.find(s.ordinal);
    if (at == found.end()) {
      ADD_FAILURE() << path << ": expected " << s.name << " at ordinal " << s.ordinal << ", found no export there";
      continue;
    }
    // Requires exactly one name at the ordinal, so an export by ordinal alone (no names) or one
    // with an extra alias fails here.
    EXPECT_EQ(at->second, std::vector<std::string>{s.name}) << path << ": names at ordinal " << s.ordinal;
    found.erase(at);
  }
  for (const auto& extra : found) {
    ADD_FAILURE() << path << ": unexpected export at ordinal " << extra.first
                  << (extra.second.empty() ? " (by ordinal alone)" : " named " + extra.second.front());
  }
  // The loader looks names up by binary search.
  EXPECT_TRUE(std::is_sorted(image.exportNames.begin(), image.exportNames.end()))
      << path << ": export name table not in ascending order";
}

}  // namespace wine_tests
