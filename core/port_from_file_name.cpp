/*
 * Reads the file name after the last slash or backslash of a path and matches it, in any ASCII
 * case, as family, then a port number from 1 to 255 for PortFromFileName, then the extension, with
 * nothing after. FileNameFindsPort accepts the family followed directly by the extension. Both
 * give 0 or false for a null argument or an empty family.
 */
#include "port_from_file_name.h"

#include <cstddef>

namespace {

constexpr unsigned HighestPort = 255;

// ASCII only: a file name's case must not depend on the host's locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of prefix when text starts with it in any case, else 0.
size_t StartsWith(const char* text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    // A text shorter than the prefix stops here at its NUL, which matches no prefix character, so
    // nothing past it is read.
    if (Lower(text[i]) != Lower(prefix[i])) return 0;
  }
  return i;
}

const char* LastPart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

}  // namespace

bool FileNameFindsPort(const char* path, const char* family, const char* extension) {
  if (path == nullptr || family == nullptr || family[0] == '\0' || extension == nullptr) return false;
  const char* name = LastPart(path);
  const size_t familyLength = StartsWith(name, family);
  if (familyLength == 0) return false;
  const char* rest = name + familyLength;
  const size_t extensionLength = StartsWith(rest, extension);
  // An empty extension counts as matched, and then the family must end the name.
  if (extensionLength == 0 && extension[0] != '\0') return false;
  return rest[extensionLength] == '\0';
}

unsigned PortFromFileName(const char* path, const char* family, const char* extension) {
  if (path == nullptr || family == nullptr || family[0] == '\0' || extension == nullptr) return 0;
  const char* name = LastPart(path);
  const size_t familyLength = StartsWith(name, family);
  if (familyLength == 0) return 0;
  const char* digits = name + familyLength;
  // A leading zero rejects the name, so thermcom012.dll and thermcom0.dll choose nothing.
  if (digits[0] == '0') return 0;
  unsigned port = 0;
  size_t count = 0;
  // The loop stops once port passes 255, so a long run of digits cannot overflow: thermcom2560.dll
  // reads 2, 25, 256, stops after three digits and gives 0.
  for (; IsDigit(digits[count]) && port <= HighestPort; ++count) port = port * 10 + (digits[count] - '0');
  if (count == 0 || port > HighestPort) return 0;
  const char* rest = digits + count;
  const size_t extensionLength = StartsWith(rest, extension);
  if (extensionLength == 0 && extension[0] != '\0') return 0;
  return rest[extensionLength] == '\0' ? port : 0;
}
