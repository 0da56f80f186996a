// Les textes de la sonde en français. Des mots simples : ce qui s'est passé
// et ce qu'il faut faire.
#include "messages.h"

const char* FrenchText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::HelpForTeachers:
      return "probe : sur quel port série se trouve un appareil, quel fichier pilote le\n"
             "sert, et si un pilote le lit.\n"
             "\n"
             "  probe find [PORT...] [--seconds N]\n"
             "      Écoute tous les ports série (ou ceux nommés) pendant quelques secondes\n"
             "      et dit ce qui arrive sur chacun : un thermomètre TM906, un luxmètre\n"
             "      LX105, rien, ou des octets qui ne conviennent à aucun des deux ; et,\n"
             "      pour chaque appareil, le fichier pilote à copier. probe seul fait de même.\n"
             "      Exemple :  probe find\n"
             "\n"
             "  probe info PILOTE... [--wait SECONDES]\n"
             "      Charge un fichier pilote (celui que l'on copie pour le logiciel hôte),\n"
             "      qui ouvre son port, et affiche son titre, ses entrées et leurs valeurs.\n"
             "      Exemple :  probe info {2}\n"
             "\n"
             "  probe watch PILOTE... [--interval SECONDES] [--count N] [--csv] [--output FICHIER]\n"
             "      Lit toutes les entrées des pilotes chaque seconde et les affiche dans\n"
             "      un tableau, ou les écrit pour un tableur (--csv).\n"
             "      Exemple :  probe watch {2} --csv --output mesures.csv\n"
             "\n"
             "  probe line PORT [--seconds N] [--count N]\n"
             "      Ouvre le port comme le font les pilotes, sans pilote, et affiche chaque\n"
             "      message de l'appareil à son arrivée, avec ce qu'il indique. N'envoie\n"
             "      jamais rien à l'appareil.\n"
             "      Exemple :  probe line {1}\n"
             "\n"
             "  probe help           ce texte (aussi : probe /?, -h, --help)\n"
             "  probe --version      la version de la sonde\n"
             "\n"
             "Options :\n"
             "  --seconds N          find : écouter pendant N secondes ; line : s'arrêter\n"
             "                       au bout de N secondes\n"
             "  --wait SECONDES      info, watch : attendre au plus ce temps le premier\n"
             "                       message de l'appareil (2 par défaut)\n"
             "  --interval SECONDES  watch : le temps entre deux lectures (1 par défaut)\n"
             "  --count N            watch : s'arrêter après N lectures ; line : après\n"
             "                       N messages\n"
             "  --csv                watch : pour un tableur, au format de cet ordinateur\n"
             "                       (séparateur de liste, signe décimal), avec la date et\n"
             "                       l'heure locales de chaque lecture\n"
             "  --utc                avec --csv : l'heure en UTC (2026-05-04T09:30:00.120Z)\n"
             "  --output FICHIER     watch : écrire dans FICHIER au lieu de l'écran\n"
             "  --lang fr|en         la langue des messages (par défaut : celle de\n"
             "                       l'utilisateur)\n"
             "\n"
             "Ctrl-C arrête watch et line. Code de sortie : 0 terminé (find : un appareil\n"
             "trouvé), 1 aucun appareil trouvé, un pilote qui ne se charge pas ou un port\n"
             "qui ne s'ouvre pas, 2 une erreur dans la ligne de commande ou un fichier\n"
             "impossible à écrire.\n";
    case MessageId::HelpForDevelopers:
      return "\n"
             "Pour les développeurs :\n"
             "  probe line PORT --record FICHIER\n"
             "      écrit aussi chaque lecture avec son heure dans FICHIER, que\n"
             "      instrument_sim replay FICHIER rejoue sur un pseudo-terminal.\n"
             "  La version native charge de la même façon les jumeaux Linux des pilotes\n"
             "  (thermcom2.so). La ligne est réglée comme par les pilotes : 9600 bits/s,\n"
             "  8 bits de données, sans parité, 1 bit d'arrêt, en réception seulement.\n";
    case MessageId::UsageUnknownCommand: return "commande inconnue « {1} » (voir probe help)";
    case MessageId::UsageUnknownOption: return "option inconnue « {1} » (voir probe help)";
    case MessageId::UsageNeedsValue: return "{1} demande une valeur (voir probe help)";
    case MessageId::UsageWatchOnly: return "{1} ne s'emploie qu'avec watch (voir probe help)";
    case MessageId::UsageLineOnly: return "{1} ne s'emploie qu'avec line (voir probe help)";
    case MessageId::UsageFindAndLineOnly: return "{1} ne s'emploie qu'avec find et line (voir probe help)";
    case MessageId::UsageWatchAndLineOnly: return "{1} ne s'emploie qu'avec watch et line (voir probe help)";
    case MessageId::UsageInfoAndWatchOnly: return "{1} ne s'emploie qu'avec info et watch (voir probe help)";
    case MessageId::UsageCsvOnly: return "{1} ne s'emploie qu'avec watch --csv (voir probe help)";
    case MessageId::UsageExpectedSeconds: return "{1} : un nombre de secondes est attendu, pas « {2} »";
    case MessageId::UsageExpectedCount: return "--count : un nombre entier plus grand que 0 est attendu, pas « {1} »";
    case MessageId::UsageUnknownLanguage: return "--lang : fr ou en est attendu, pas « {1} »";
    case MessageId::UsageLineOnePort: return "line : donnez un port, par exemple  probe line {1}";
    case MessageId::UsageMissingDriver:
      return "{1} : donnez le fichier pilote, par exemple  probe {1} {2}  (probe find dit lequel)";
    case MessageId::HintDriverGivenToLine:
      return "{1} est un fichier pilote, pas un port : pour essayer le pilote, tapez  probe info {1}";
    case MessageId::HintPortGivenToDriverCommand:
      return "{2} est un port série, pas un fichier pilote : pour voir ce qui y arrive, tapez  probe line {2}  "
             "ou  probe find {2}";
    case MessageId::HintDriverAsCommand:
      return "commande inconnue « {1} » : pour essayer ce pilote, tapez  probe info {1}";
    case MessageId::HintPortAsCommand:
      return "commande inconnue « {1} » : pour voir ce qui arrive sur ce port, tapez  probe line {1}  ou  "
             "probe find {1}";
    case MessageId::PressEnterToClose: return "\nAppuyez sur Entrée pour fermer cette fenêtre.";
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
    case MessageId::LoadNoSuchFile: return "{1} : fichier introuvable";
    case MessageId::LoadNoSuchFileButThere:
      return "{1} : fichier introuvable ici ; il y en a un en {2} : donnez ce chemin, par exemple  probe info {2}";
    case MessageId::LoadNotLoadable: return "{1} : ne se charge pas : {2}";
    case MessageId::LoadOnlyThirtyTwoBit:
      return " ; ce probe.exe (du dossier x86) ne charge que des fichiers 32 bits : prenez le fichier du "
             "dossier x86, ou le probe.exe du dossier x64";
    case MessageId::LoadOnlySixtyFourBit:
      return " ; ce probe.exe (du dossier x64) ne charge que des fichiers 64 bits : prenez le fichier du "
             "dossier x64, ou le probe.exe du dossier x86";
    case MessageId::LoadNotADriver:
      return "{1} : ce n'est pas un pilote de ces appareils : il manque {2} des 58 fonctions d'un pilote : {3}";
    case MessageId::InfoDriver: return "pilote :";
    case MessageId::InfoTitle: return "titre :";
    case MessageId::InfoDescription: return "description :";
    case MessageId::InfoInputs: return "entrées analogiques :";
    case MessageId::InfoNoNameYet: return "(pas encore de nom)";
    case MessageId::InfoNoInput: return "aucune";
    case MessageId::NothingArrived:
      return "rien n'est venu de l'appareil en {1} s : les noms et valeurs affichés sont ceux d'avant toute "
             "lecture. L'appareil est-il allumé, son câble branché, et sur le port de ce pilote ? "
             "(probe find dit où il est)";
    case MessageId::WatchNoInput: return "les pilotes n'ont aucune entrée analogique à suivre";
    case MessageId::WatchTimeColumn: return "heure";
    case MessageId::CannotWrite: return "impossible d'écrire {1}";
    case MessageId::NotADiskFile: return "impossible d'écrire {1} : ce n'est pas un fichier sur le disque (un périphérique ?)";
    // Line
    case MessageId::LineListening:
      return "écoute de {1} comme le font les pilotes, sans rien envoyer (Ctrl-C arrête)";
    case MessageId::LineSilence:
      return "(rien depuis {1} s : l'appareil est-il allumé, son câble branché, et sur ce port ?)";
    case MessageId::FrameThermometer: return "thermomètre : {1}";
    case MessageId::FrameLightMeter: return "luxmètre : {1}";
    case MessageId::FrameBoth: return "thermomètre ou luxmètre : thermomètre {1} ; luxmètre {2}";
    case MessageId::FrameNeither:
      return "NE CONVIENT À AUCUN APPAREIL (mauvaise vitesse, câble défectueux, autre appareil ou parasites)";
    case MessageId::FrameNeitherReadings: return " ; un pilote lirait : thermomètre {1} ; luxmètre {2}";
    case MessageId::FrameNoEnd: return " ; pas de fin de ligne : rien de lu";
    case MessageId::FrameTooShort: return " ; trop court : rien de lu";
    case MessageId::PortNoSuchPort: return "{1} : ce port n'existe pas ({2}) ; probe find donne la liste des ports";
    case MessageId::PortInUse:
      return "{1} : occupé par un autre programme ({2}) ; fermez le programme qui le tient (souvent le "
             "logiciel hôte) et recommencez";
    case MessageId::PortAccessDenied:
      return "{1} : accès refusé ({2}) ; demandez le droit d'utiliser les ports série (sous Linux, le groupe dialout)";
    case MessageId::PortAccessDeniedOrInUse:
      return "{1} : occupé par un autre programme, ou accès refusé ({2}) ; fermez le programme qui le tient "
             "(souvent le logiciel hôte) et recommencez";
    case MessageId::PortNotSerial: return "{1} : ce n'est pas un port série ({2}) ; donnez le nom d'un port, comme {3}";
    case MessageId::PortCannotOpen: return "{1} : impossible de l'ouvrir ({2})";
    case MessageId::PortCannotSet: return "{1} : impossible de le régler à 9600 bits/s ({2})";
    case MessageId::PortHungUp: return "{1} : la ligne a été coupée{2} ; l'adaptateur est-il toujours branché ?";
    case MessageId::PortFailed: return "{1} : la ligne a échoué ({2}) ; l'adaptateur est-il toujours branché ?";
    case MessageId::SystemErrorNumber: return "erreur {1}";
    case MessageId::PortDidYouMean: return " ; vouliez-vous dire {1} ?";
    // Ports that do not answer or go away; the summary of line
    case MessageId::FindLate:
      return "{1} : pas de réponse dans le temps imparti ; un port Bluetooth dont l'appareil est éteint peut "
             "se comporter ainsi";
    case MessageId::CheckLate:
      return "{1}, le port de {2}, n'a pas répondu en {3} s (un port Bluetooth dont l'appareil est éteint "
             "peut se comporter ainsi) : le chargement de {2} risque de durer aussi longtemps, car un pilote "
             "ouvre son port pendant son chargement";
    case MessageId::PortGone:
      return "{1} : le port a disparu ({2}) ; l'adaptateur est-il toujours branché, et l'appareil allumé ?";
    case MessageId::LineSummaryRate:
      return "messages : {1} en {2} s, dont complets : {3} ; du premier au dernier message complet, {4} s : "
             "{5} par seconde (un appareil en envoie environ 2) ; ne correspondant à aucun appareil : {6}";
    case MessageId::LineSummaryNoRate:
      return "messages : {1} en {2} s, dont complets : {3} ; pas de cadence en dessous de {4} messages "
             "complets ; ne correspondant à aucun appareil : {5}";
  }
  return "";
}
