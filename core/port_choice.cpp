/*
 * Picks the port name and writes titre and detail once at start-up. ChoosePort either selects
 * finding, with no port name and the find texts filled with 0, or selects a fixed port. For a
 * fixed port it builds a COM name in a static buffer unless the row gives the built port a device
 * name of its own. Fill copies each row pattern into a fixed-size buffer and replaces each
 * PortPlace with the port number.
 */
#include "port_choice.h"

#include "deliverable.h"

const char* ChosenPortName = "";
char ChosenTitle[ChosenTextSize];
char ChosenDetail[ChosenTextSize];

namespace {

char PortNameBuffer[16];  // "\\.\COM255" and its NUL

// Appends to a NUL-terminated text in a fixed buffer, cutting what does not fit.
template <size_t Size>
struct Writer {
  char (&text)[Size];
  size_t length = 0;
  explicit Writer(char (&buffer)[Size]) : text(buffer) { text[0] = '\0'; }
  void Put(char c) {
    // One byte is kept for the NUL: a character that would fill the last byte is dropped, so the
    // text is cut and never overrun.
    if (length + 1 >= Size) return;
    text[length++] = c;
    text[length] = '\0';
  }
  void Put(const char* s) {
    while (*s != '\0') Put(*s++);
  }
  void PutNumber(unsigned n) {
    char digits[10];
    size_t count = 0;
    do {
      // Digits come out lowest first and are put back in reverse: 255 stores '5', '5', '2' and
      // writes "255".
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0) Put(digits[--count]);
  }
};

bool PlaceAt(const char* text) {
  for (size_t i = 0; PortPlace[i] != '\0'; ++i) {
    if (text[i] != PortPlace[i]) return false;
  }
  return true;
}

void Fill(char (&out)[ChosenTextSize], const char* pattern, unsigned port) {
  Writer<ChosenTextSize> text(out);
  for (const char* p = pattern; *p != '\0';) {
    // PlaceAt stops at the first mismatch, so it never reads past the pattern's NUL, which differs
    // from every character of PortPlace.
    if (PlaceAt(p)) {
      text.PutNumber(port);
      p += sizeof PortPlace - 1;
    } else {
      text.Put(*p++);
    }
  }
}

const char* ComPortName(unsigned port) {
  Writer<sizeof PortNameBuffer> name(PortNameBuffer);
  name.Put(port < 10 ? "Com" : "\\\\.\\COM");
  name.PutNumber(port);
  if (port < 10) name.Put(':');
  return PortNameBuffer;
}

}  // namespace

void ChoosePort(unsigned port, bool find) {
  if (find || (port == 0 && DeliverablePort == 0)) {
    ChosenPortName = "";
    Fill(ChosenTitle, DeliverableFindTitle, 0);
    Fill(ChosenDetail, DeliverableFindDetail, 0);
    return;
  }
  // A port equal to the built one counts as built, so the row's own device name applies to it as
  // well.
  const bool built = port == 0 || port == DeliverablePort;
  if (built) port = DeliverablePort;
  ChosenPortName = built && DeliverablePortName[0] != '\0' ? DeliverablePortName : ComPortName(port);
  Fill(ChosenTitle, DeliverableTitle, port);
  Fill(ChosenDetail, DeliverableDetail, port);
}
