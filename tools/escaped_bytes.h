#pragma once
// Bytes of a serial line as readable text: printable ASCII as it is, a
// backslash and a double quote escaped, CR, LF and tab as \r \n \t, and any
// other byte as \xHH. The probe shows frames this way and a recording
// stores them this way.
#include <string>

std::string EscapeBytes(const std::string& bytes);

// The inverse of EscapeBytes; false on a stray backslash or a bad \x escape.
// Accepts \xhh in either case.
bool UnescapeBytes(const std::string& text, std::string* bytes);
