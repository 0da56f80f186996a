// Les textes de la sonde en français. Des mots simples : ce qui s'est passé
// et ce qu'il faut faire.
#include "messages.h"

const char* FrenchText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::UsageMissingCommand: return "commande manquante : info, watch ou line (voir --help)";
    case MessageId::UsageUnknownCommand: return "commande inconnue « {1} » (voir --help)";
    // Find
    case MessageId::FindListening: return "Écoute pendant {1} s de {2} (en réception seulement)...";
    case MessageId::FindListeningEverywhere:
      return "Écoute pendant {1} s de tous les ports série de cet ordinateur (en réception seulement)...";
    case MessageId::FindNoPorts:
      return "Aucun port série sur cet ordinateur. Branchez le câble ou l'adaptateur USB de l'instrument ; si "
             "l'adaptateur est branché, il lui manque peut-être son propre pilote (le Gestionnaire de périphériques "
             "le montre alors sous « Autres périphériques » avec un triangle jaune).";
    case MessageId::FindThermometer: return "un thermomètre TM906";
    case MessageId::FindLightMeter: return "un luxmètre LX105";
    case MessageId::FindThermometerDriver: return "le pilote du thermomètre";
    case MessageId::FindLightMeterDriver: return "le pilote du luxmètre";
    case MessageId::FindInstrument: return "{1} : {2} ; son pilote : {3}";
    case MessageId::FindKitFiles: return "x86\\{1} pour un logiciel hôte 32 bits, x64\\{1} pour un logiciel 64 bits";
    case MessageId::FindKitFilesRenamed:
      return "copiez x86\\{1} (logiciel hôte 32 bits) ou x64\\{1} (64 bits) et renommez la copie {2}";
    case MessageId::FindNoDriverFile:
      return "aucun pilote n'ouvre un port de ce nom (ils ouvrent COM1 à COM255)";
    case MessageId::FindNativeTwin: return "{1}, le jumeau natif de {2}";
    case MessageId::FindNoNativeTwin:
      return "aucun n'ouvre ce périphérique en natif (le jumeau de COMN ouvre /dev/ttyS(N-1))";
    case MessageId::FindDamaged: return " ({1} mesures brouillées sur {2} : vérifiez le câble)";
    case MessageId::FindSilent: return "{1} : rien n'arrive";
    case MessageId::FindUnfit:
      return "{1} : il arrive des octets qui ne viennent d'aucun des deux instruments (mauvaise vitesse, autre "
             "appareil ou câble défectueux)";
    case MessageId::FindInUse: return "{1} : utilisé par un autre programme (fermez le logiciel hôte et réessayez)";
    case MessageId::FindAccessDenied: return "{1} : accès refusé";
    case MessageId::FindNoSuchPort: return "{1} : ce port n'existe pas";
    case MessageId::FindNotSerial: return "{1} : ce n'est pas un port série";
    case MessageId::FindCannotOpen: return "{1} : impossible de l'ouvrir";
    case MessageId::FindLineFailed: return "{1} : le port a lâché pendant l'écoute (adaptateur débranché ?)";
    case MessageId::FindNoInstrument:
      return "Aucun instrument trouvé. Vérifiez qu'il est allumé et son câble branché, puis réessayez.";
    case MessageId::CheckOtherInstrument: return "sur {1} se trouve {3} ; {2} est {4} : utilisez {5}";
    case MessageId::CheckSilent:
      return "rien n'arrive sur {1}, le port de {2} : l'instrument est-il sur ce port et allumé ? "
             "(probe find écoute tous les ports)";
    case MessageId::CheckUnfit:
      return "les octets reçus sur {1}, le port de {2}, ne viennent d'aucun des deux instruments (mauvaise vitesse, "
             "autre appareil ou câble défectueux)";
    case MessageId::CheckInUse:
      return "{1}, le port de {2}, est utilisé par un autre programme : {2} ne lira rien tant que ce programme "
             "est ouvert";
    case MessageId::CheckAccessDenied: return "{1}, le port de {2} : accès refusé ; {2} ne lira rien";
    case MessageId::CheckNoSuchPort:
      return "{1}, le port de {2}, n'existe pas sur cet ordinateur : {2} ne lira rien (probe find liste les ports "
             "présents)";
    case MessageId::CheckCannotOpen: return "{1}, le port de {2}, ne s'ouvre pas : {2} ne lira rien";
    // Info and watch
    // Line
  }
  return "";
}
