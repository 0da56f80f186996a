// Les textes de la sonde en français. Des mots simples : ce qui s'est passé
// et ce qu'il faut faire.
#include "messages.h"

const char* FrenchText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::UsageMissingCommand: return "commande manquante : info, watch ou line (voir --help)";
    case MessageId::UsageUnknownCommand: return "commande inconnue « {1} » (voir --help)";
    // Find
    // Info and watch
    // Line
  }
  return "";
}
