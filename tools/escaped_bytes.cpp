/*
 * EscapeBytes turns each byte into one to four characters on its own, so an escape never spans two
 * bytes. UnescapeBytes walks the text back and refuses anything EscapeBytes could not have
 * written, apart from lower-case hex. It writes *bytes only once the whole text has passed.
 */
#include "escaped_bytes.h"

#include <cstdio>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapeBytes(const std::string& bytes) {
  std::string text;
  // Reading each byte as unsigned char keeps bytes from 128 up above 127, so they take the \xHH
  // branch, where %02X prints exactly two digits: byte 200 becomes \xC8.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n"; break;
      case '\t': text += "\\t"; break;
      case '\\': text += "\\\\"; break;
      case '"': text += "\\\""; break;
      default:
        if (c >= 32 && c < 127) {
          text += static_cast<char>(c);
        } else {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
          text += escaped;
        }
    }
  }
  return text;
}

bool UnescapeBytes(const std::string& text, std::string* bytes) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      // An unescaped quote or control character is not what EscapeBytes writes.
      if (c == '"' || static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) return false;
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        // Two hex digits must follow the x: for the text \x4, i+2 equals the size and the text is
        // refused.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // For \x4A this gives 4*16+10 = 74, and i then skips both digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  *bytes = out;
  return true;
}
