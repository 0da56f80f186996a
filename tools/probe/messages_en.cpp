// The probe's texts in English. Plain words: what happened and what to do.
#include "messages.h"

const char* EnglishText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::UsageMissingCommand: return "missing command: info, watch or line (see --help)";
    case MessageId::UsageUnknownCommand: return "unknown command '{1}' (see --help)";
    // Find
    // Info and watch
    // Line
  }
  return "";
}
