// Les textes du programme probe en français. Des mots simples : ce qui
// s'est passé et ce qu'il faut faire.
#include "messages.h"

// Maps each MessageId to its French wording and returns a pointer to a string literal, which lasts
// for the whole run, so a caller may keep it without copying or freeing it. The texts are grouped
// by where they appear: command-line help and usage errors, find, the checks made on a driver's
// port, info and watch, line, port errors, and hints about misnamed commands, drivers and copies.
// Numbered braces such as {1} stand for arguments, and a form like {1:a|b} holds both the singular
// and the plural wording for the count in argument 1. An id with no case here falls out of the
// switch and gets the empty string.
const char* FrenchText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::HelpForTeachers:
      // {1} sits where a port name belongs and {2} where a driver file name belongs, so each
      // example can name a real port and file. The text is wrapped by hand with explicit \n at
      // about 80 columns, and the option list is aligned in columns, so an edit must rewrap and
      // realign these lines itself.
      return "Le programme probe est l'outil de diagnostic des pilotes. Il indique sur\n"
             "quel port série est branché un appareil, quel fichier pilote lui correspond,\n"
             "et si un pilote reçoit bien ses mesures.\n"
             "\n"
             "  probe find [PORT...] [--seconds N]\n"
             "      Écoute pendant quelques secondes tous les ports série (ou seulement\n"
             "      ceux indiqués après find) et affiche ce qui est branché sur chacun :\n"
             "      un thermomètre TM906, un luxmètre LX105 ou rien ; il signale aussi les\n"
             "      données qui ne correspondent à aucun des deux appareils. Pour chaque\n"
             "      appareil trouvé, il donne le fichier pilote à copier. Lancé sans\n"
             "      commande, probe fait la même chose.\n"
             "      Exemple :  probe find\n"
             "\n"
             "  probe info PILOTE... [--wait SECONDES]\n"
             "      Charge un fichier pilote (celui que l'on copie pour le logiciel\n"
             "      d'acquisition), qui ouvre alors son port ; probe affiche ensuite le\n"
             "      titre du pilote, ses entrées et leurs mesures.\n"
             "      Exemple :  probe info {2}\n"
             "\n"
             "  probe watch PILOTE... [--interval SECONDES] [--count N] [--csv]\n"
             "              [--output FICHIER]\n"
             "      Relève chaque seconde les mesures de toutes les entrées des pilotes et\n"
             "      les affiche dans un tableau, ou les enregistre dans un fichier pour un\n"
             "      tableur (--csv avec --output).\n"
             "      Exemple :  probe watch {2} --csv --output mesures.csv\n"
             "\n"
             "  probe line PORT [--seconds N] [--count N]\n"
             "      Ouvre le port de la même façon que les pilotes, mais sans en charger\n"
             "      aucun, et affiche chaque message de l'appareil dès son arrivée, avec\n"
             "      la mesure qu'il contient. Il n'envoie jamais rien à l'appareil.\n"
             "      Exemple :  probe line {1}\n"
             "\n"
             "  probe help           ce texte (ou : probe /?, -h, --help)\n"
             "  probe --version      la version du programme probe\n"
             "\n"
             "Options :\n"
             "  --seconds N          find : durée de l'écoute ; line : arrêter au bout de\n"
             "                       N secondes\n"
             "  --wait SECONDES      info, watch : durée maximale d'attente du premier\n"
             "                       message de l'appareil (2 par défaut)\n"
             "  --interval SECONDES  watch : intervalle entre deux relevés (1 par défaut) ;\n"
             "                       probe interroge les pilotes deux fois par seconde,\n"
             "                       quel que soit l'intervalle\n"
             "  --count N            watch : arrêter après N relevés ; line : après\n"
             "                       N messages\n"
             "  --csv                watch : pour un tableur, selon les paramètres\n"
             "                       régionaux de cet ordinateur (séparateur de listes,\n"
             "                       symbole décimal), avec la date et l'heure locales de\n"
             "                       chaque relevé ; pour l'enregistrer dans un fichier,\n"
             "                       ajoutez --output FICHIER\n"
             "  --utc                avec --csv : l'heure en temps universel (UTC), sous\n"
             "                       la forme 2026-05-04T09:30:00.120Z\n"
             "  --output FICHIER     watch : enregistrer dans FICHIER au lieu d'afficher\n"
             "                       à l'écran ; un fichier existant n'est jamais modifié,\n"
             "                       sauf avec l'une des deux options suivantes :\n"
             "  --append             watch --output : ajouter les relevés à la fin du fichier\n"
             "  --replace            watch --output : remplacer le fichier\n"
             "  --lang fr|en         langue des messages (par défaut, celle de Windows)\n"
             "\n"
             "Ctrl+C arrête watch et line. Code de retour : 0 si tout s'est bien passé\n"
             "(pour find : si un appareil a été trouvé) ; 1 si aucun appareil n'a été\n"
             "trouvé, si un pilote n'a pas pu être chargé ou si un port n'a pas pu être\n"
             "ouvert ; 2 en cas d'erreur dans la ligne de commande ou si un fichier n'a\n"
             "pas pu être écrit.\n";
    case MessageId::HelpForDevelopers:
      // The leading newline leaves a blank line before this section. It has no placeholders, and
      // its port settings are fixed in the wording.
      return "\n"
             "Pour les développeurs :\n"
             "  probe line PORT --record FICHIER\n"
             "      enregistre aussi dans FICHIER chaque lecture du port, avec le temps\n"
             "      écoulé depuis son ouverture ; instrument_sim replay FICHIER rejoue\n"
             "      ensuite cet enregistrement sur un pseudo-terminal.\n"
             "  La version native charge de la même façon les équivalents Linux des\n"
             "  pilotes (thermcom2.so). Le port est réglé comme le font les pilotes :\n"
             "  9 600 bit/s, 8 bits de données, sans parité, 1 bit d'arrêt, en réception\n"
             "  seulement.\n";
    // Each usage text ends with the same pointer to probe help, and {1} is the word the user
    // typed, echoed inside French guillemets.
    case MessageId::UsageUnknownCommand: return "commande inconnue « {1} » (tapez probe help pour l'aide)";
    case MessageId::UsageUnknownOption: return "option inconnue « {1} » (tapez probe help pour l'aide)";
    // {1} is the option itself, so --seconds gives "--seconds doit être suivi d'une valeur (tapez
    // probe help pour l'aide)".
    case MessageId::UsageNeedsValue: return "{1} doit être suivi d'une valeur (tapez probe help pour l'aide)";
    case MessageId::UsageWatchOnly: return "{1} ne s'emploie qu'avec watch (tapez probe help pour l'aide)";
    case MessageId::UsageLineOnly: return "{1} ne s'emploie qu'avec line (tapez probe help pour l'aide)";
    case MessageId::UsageFindAndLineOnly: return "{1} ne s'emploie qu'avec find et line (tapez probe help pour l'aide)";
    case MessageId::UsageWatchAndLineOnly:
      return "{1} ne s'emploie qu'avec watch et line (tapez probe help pour l'aide)";
    case MessageId::UsageInfoAndWatchOnly:
      return "{1} ne s'emploie qu'avec info et watch (tapez probe help pour l'aide)";
    case MessageId::UsageCsvOnly: return "{1} ne s'emploie qu'avec watch --csv (tapez probe help pour l'aide)";
    // This text takes two arguments, {1} the option and {2} the rejected value. For example,
    // --wait and abc give "--wait : il faut un nombre de secondes, et non « abc »", with the
    // French space before the colon.
    case MessageId::UsageExpectedSeconds: return "{1} : il faut un nombre de secondes, et non « {2} »";
    // The option name is written into the text, so only the rejected value comes in {1}.
    case MessageId::UsageExpectedCount: return "--count : il faut un nombre entier supérieur à 0, et non « {1} »";
    case MessageId::UsageUnknownLanguage: return "--lang : il faut fr ou en, et non « {1} »";
    // {1} is an example port for the suggested command, not something the user typed.
    case MessageId::UsageLineOnePort: return "indiquez un port, et un seul, après line, par exemple  probe line {1}";
    case MessageId::UsageMissingDriver:
      // {1} appears twice, as the command in the sentence and again inside the example, and {2} is
      // a sample driver file. With info and a file F, it reads "probe info F".
      return "indiquez le fichier pilote après {1}, par exemple  probe {1} {2}  (probe find indique lequel)";
    case MessageId::HintDriverGivenToLine:
      // {1} is the user's argument. It is repeated inside a ready-to-type command, so it must be
      // passed exactly as typed.
      return "{1} est un fichier pilote, pas un port : pour essayer ce pilote, tapez  probe info {1}";
    case MessageId::HintPortGivenToDriverCommand:
      // Only {2} is used here, as the port, both in the sentence and in the two suggested
      // commands. Argument 1 is not shown by this wording.
      return "{2} est un port série, pas un fichier pilote : pour voir ce qui arrive sur ce port, tapez  "
             "probe line {2}  ou  probe find {2}";
    case MessageId::HintDriverAsCommand:
      return "commande inconnue « {1} » : pour essayer ce pilote, tapez  probe info {1}";
    case MessageId::HintPortAsCommand:
      // The two adjacent literals are joined by the compiler, so the double spaces around each
      // suggested command must stay inside them.
      return "commande inconnue « {1} » : pour voir ce qui arrive sur ce port, tapez  probe line {1}  ou  "
             "probe find {1}";
    // The leading newline separates the prompt from whatever was printed just before it.
    case MessageId::PressEnterToClose: return "\nAppuyez sur Entrée pour fermer cette fenêtre.";
    // Find
    case MessageId::FindListening: return "Écoute de {2} pendant {1} s (en réception seulement)...";
    case MessageId::FindListeningEverywhere:
      // This is the same {1} seconds as the text before, without a port, for the case where every
      // serial port is heard.
      return "Écoute de tous les ports série de cet ordinateur pendant {1} s (en réception seulement)...";
    case MessageId::FindNoPorts:
      // There are no placeholders. The advice, including the Device Manager hint, describes
      // Windows.
      return "Aucun port série sur cet ordinateur. Branchez le câble ou l'adaptateur USB-série de l'appareil ; "
             "si l'adaptateur est déjà branché, c'est peut-être le pilote de l'adaptateur lui-même qui n'est pas "
             "installé (le Gestionnaire de périphériques affiche alors l'adaptateur sous « Autres périphériques », "
             "avec un triangle jaune).";
    // These four are lower-case noun phrases that carry their own article. That is the shape
    // needed to fit inside another sentence, such as slot {2} of FindInstrument.
    case MessageId::FindThermometer: return "un thermomètre TM906";
    case MessageId::FindLightMeter: return "un luxmètre LX105";
    case MessageId::FindThermometerDriver: return "le pilote du thermomètre";
    case MessageId::FindLightMeterDriver: return "le pilote du luxmètre";
    // {1} is the port, {2} an instrument phrase and {3} the driver text. For example, COM3 and
    // FindThermometer give "COM3 : un thermomètre TM906 ; son pilote : …".
    case MessageId::FindInstrument: return "{1} : {2} ; son pilote : {3}";
    case MessageId::FindKitFiles:
      // The doubled backslash prints as one, so with a file name F in {1} the text shows x86\F and
      // x64\F.
      return "x86\\{1} pour un logiciel d'acquisition 32 bits, x64\\{1} pour un logiciel 64 bits";
    case MessageId::FindKitFilesRenamed:
      // {1} is the file as it lies in the x86 and x64 folders, and {2} is the name its copy must
      // be given.
      return "une copie de x86\\{1} (logiciel d'acquisition 32 bits) ou de x64\\{1} (64 bits), renommée en {2}";
    case MessageId::FindKitFilesCopied:
      // Only {2} is used: both folders already hold the file under that name.
      return "x86\\{2} (déjà présent) pour un logiciel d'acquisition 32 bits, x64\\{2} (déjà présent) pour un "
             "logiciel 64 bits";
    case MessageId::FindKitFilesCopiedX86:
      // In the mixed case, the x86 file is already present under {2}, but the 64-bit one must
      // still be copied from x64\{1} and renamed. The next text is the reverse.
      return "x86\\{2} (déjà présent) pour un logiciel d'acquisition 32 bits ; pour un logiciel 64 bits, une "
             "copie de x64\\{1}, renommée en {2}";
    case MessageId::FindKitFilesCopiedX64:
      return "pour un logiciel d'acquisition 32 bits, une copie de x86\\{1}, renommée en {2} ; x64\\{2} (déjà "
             "présent) pour un logiciel 64 bits";
    case MessageId::FindNoDriverFile:
      // There is no placeholder, and the range of ports a driver can open is fixed in the wording.
      return "aucun pilote n'ouvre un port de ce nom (un pilote ne peut ouvrir que COM1 à COM255)";
    case MessageId::FindNativeTwin: return "{1}, l'équivalent Linux de {2}";
    case MessageId::FindNoNativeTwin:
      // By the rule stated in the text, the driver for COM3 opens /dev/ttyS2.
      return "aucun pilote Linux n'ouvre ce périphérique (celui de COMN ouvre /dev/ttyS(N-1))";
    case MessageId::FindDamaged:
      // The text begins with a space and an opening parenthesis, so it can follow another line
      // directly. With {1} = 1 and {2} = 40 it reads " (1 message illisible sur 40 : vérifiez le
      // câble)", and with {1} = 3 it takes the plural "messages illisibles".
      return " ({1} {1:message illisible|messages illisibles} sur {2} : vérifiez le câble)";
    // Each per-port status of find begins with the port in {1} and needs no other argument.
    case MessageId::FindSilent: return "{1} : aucune donnée reçue";
    case MessageId::FindUnfit:
      return "{1} : des données arrivent, mais elles ne correspondent à aucun des deux appareils (vitesse "
             "de transmission incorrecte, autre appareil ou câble défectueux)";
    case MessageId::FindInUse:
      return "{1} : occupé par un autre logiciel (fermez le logiciel d'acquisition et recommencez)";
    case MessageId::FindAccessDenied: return "{1} : accès refusé";
    case MessageId::FindNoSuchPort: return "{1} : ce port n'existe pas";
    case MessageId::FindNotSerial: return "{1} : ce n'est pas un port série";
    case MessageId::FindCannotOpen: return "{1} : impossible d'ouvrir ce port";
    case MessageId::FindLineFailed:
      return "{1} : le port a cessé de fonctionner pendant l'écoute (adaptateur débranché ?)";
    case MessageId::FindNoInstrument:
      return "Aucun appareil trouvé. Vérifiez que l'appareil est allumé et que son câble est branché, puis "
             "recommencez.";
    case MessageId::FindFindingFile:
      // The two-space indent and the opening "ou bien" present this line as an alternative to the
      // per-port driver files. {1} names the file that finds its own port.
      return "  ou bien un seul fichier pour tous les PC de la salle, qui trouve lui-même le port de l'appareil : {1}";
    case MessageId::FindThermometers: return "thermomètres TM906";
    case MessageId::FindLightMeters: return "luxmètres LX105";
    case MessageId::FindFindingTwoOfAKind:
      // {1} is a plural phrase such as FindThermometers, {2} the ports where they were heard, and
      // {3} the self-finding driver file.
      return "Il y a des {1} sur {2} : utilisez les fichiers de pilote numérotés ci-dessus, un par port. {3}, qui "
             "trouve lui-même son port, en prendrait un, sans qu'on puisse savoir lequel.";
    case MessageId::FindFindingOtherDevice:
      // {1} is the port with the unknown data, and {2} the self-finding file or files. {3} is a
      // count that drives two separate plural choices, so "trouve lui-même son" and "ouvrirait"
      // agree with the number of files.
      return "Des données qui ne correspondent à aucun des deux appareils arrivent sur {1}, peut-être d'un autre "
             "appareil : utilisez les fichiers de pilote numérotés ci-dessus. {2}, qui {3:trouve lui-même son|trouvent "
             "eux-mêmes leur} port, {3:ouvrirait|ouvriraient} aussi {1}, et l'ouverture d'un port fait redémarrer "
             "certaines cartes (cartes à microcontrôleur).";
    // This text takes five arguments: {1} the port, {2} the driver, {3} the instrument heard on
    // that port, {4} what the driver is for (a phrase shaped like FindLightMeterDriver), and {5}
    // the driver to use instead.
    case MessageId::CheckOtherInstrument: return "{3} est branché sur {1}, mais {2} est {4} : utilisez {5}";
    // The Check texts pair {1}, a port, with {2}, the driver that opens it, and say what that
    // driver will fail to read.
    case MessageId::CheckUnfit:
      return "les données reçues sur {1}, le port de {2}, ne correspondent à aucun des deux appareils (vitesse "
             "de transmission incorrecte, autre appareil ou câble défectueux)";
    case MessageId::CheckInUse:
      return "{1}, le port de {2}, est occupé par un autre logiciel : {2} ne lira rien tant que ce logiciel "
             "restera ouvert";
    case MessageId::CheckAccessDenied: return "{1}, le port de {2} : accès refusé ; {2} ne lira rien";
    case MessageId::CheckNoSuchPort:
      // {1} appears three times, because it stands for both the missing port and the number the
      // adapter once received.
      return "{1}, le port de {2}, n'existe pas sur cet ordinateur pour le moment : {2} ne lira rien tant que {1} "
             "ne sera pas là. Branchez l'adaptateur USB-série sur la même prise USB que lorsqu'il a reçu le "
             "numéro {1} (probe find donne la liste des ports présents).";
    case MessageId::CheckCannotOpen:
      // {3} is the reason the port could not be opened, placed in parentheses.
      return "impossible d'ouvrir {1}, le port de {2}, pour le moment ({3}) : {2} ne lira rien tant qu'il ne "
             "pourra pas l'ouvrir (il réessaie chaque seconde)";
    // Info and watch
    case MessageId::LoadNoSuchFile: return "{1} : fichier introuvable";
    case MessageId::LoadNoSuchFileButThere:
      // The ButThere text offers a path that exists, while the NearName text below offers a
      // similar name. Both put {2} into a ready-to-type info command.
      return "{1} : fichier introuvable, mais {2} existe : indiquez ce chemin, par exemple  probe info {2}";
    case MessageId::LoadNoSuchFileNearName:
      return "{1} : fichier introuvable, mais {2} existe : vouliez-vous dire  probe info {2} ?";
    case MessageId::LoadNotLoadable: return "{1} : impossible de charger ce fichier : {2}";
    case MessageId::LoadOnlyThirtyTwoBit:
      // These two texts belong to the 32-bit and 64-bit builds. Each names its own folder and
      // points to the other, and the folder names are fixed in the wording.
      return "impossible de charger {1}, car ce probe.exe (celui du dossier x86) ne charge que des fichiers "
             "32 bits (erreur 193) ; prenez le fichier du dossier x86, ou bien le probe.exe du dossier x64";
    case MessageId::LoadOnlySixtyFourBit:
      return "impossible de charger {1}, car ce probe.exe (celui du dossier x64) ne charge que des fichiers "
             "64 bits (erreur 193) ; prenez le fichier du dossier x64, ou bien le probe.exe du dossier x86";
    case MessageId::LoadNotWindowsLibrary:
      return "impossible de charger {1}, car ce n'est pas une bibliothèque Windows, une DLL (erreur 193)";
    case MessageId::LoadNotADriver:
      // {2} is how many functions are missing and {3} their names. The total of 58 is written into
      // the text.
      return "{1} n'est pas un pilote de ces appareils : il lui manque {2} des 58 fonctions d'un pilote : {3}";
    // These labels end with a colon for the info layout. InfoNoNameYet and InfoNoInput below are
    // values that stand in for a name not yet received and for an empty list of inputs.
    case MessageId::InfoDriver: return "pilote :";
    case MessageId::InfoTitle: return "titre :";
    case MessageId::InfoDescription: return "description :";
    case MessageId::InfoInputs: return "entrées analogiques :";
    case MessageId::InfoNoNameYet: return "(pas encore de nom)";
    case MessageId::InfoNoInput: return "aucune";
    case MessageId::NothingArrived:
      // {1} is the wait in seconds. The text warns that the values shown are the driver's defaults
      // from before any message arrived.
      return "l'appareil n'a rien envoyé en {1} s : les noms et les mesures affichés sont ceux que donne le "
             "pilote avant d'avoir reçu un message. Vérifiez que l'appareil est allumé, que son câble est branché "
             "et qu'il est bien relié au port de ce pilote (probe find indique sur quel port il se trouve).";
    case MessageId::NothingArrivedFinding:
      // This differs from NothingArrived by {2}, the self-finding driver files, with {3} choosing
      // singular or plural. It suggests --wait 10 because, as the text says, finding the port
      // takes about 3 s.
      return "l'appareil n'a rien envoyé en {1} s : les noms et les mesures affichés sont ceux que donne le "
             "pilote avant d'avoir reçu un message. {2} {3:trouve lui-même le port de son appareil|trouvent "
             "eux-mêmes le port de leur appareil}, ce qui prend environ 3 s après la première lecture : laissez "
             "plus de temps (--wait 10). Vérifiez que l'appareil est allumé et que son câble est branché (probe "
             "find indique sur quel port il se trouve).";
    case MessageId::WatchNoInput: return "les pilotes n'ont aucune entrée analogique à suivre";
    case MessageId::WatchTimeColumn: return "heure";
    case MessageId::CannotWrite: return "impossible d'écrire dans {1}";
    case MessageId::NotADiskFile:
      // This is kept apart from CannotWrite for a path that is not a disk file.
      return "impossible d'écrire dans {1} : ce n'est pas un fichier sur disque (un périphérique ?)";
    // Line
    case MessageId::LineListening:
      // There are no arguments besides the port in {1}.
      return "Écoute de {1} comme le font les pilotes, sans rien envoyer (Ctrl+C pour arrêter)";
    case MessageId::LineSilence:
      // {1} counts seconds of silence, and the whole text is in parentheses so it reads as an
      // aside between messages.
      return "(aucune donnée depuis {1} s : vérifiez que l'appareil est allumé, que son câble est branché et "
             "qu'il est bien relié à ce port)";
    // {1} is the reading taken from one message.
    case MessageId::FrameThermometer: return "thermomètre : {1}";
    case MessageId::FrameLightMeter: return "luxmètre : {1}";
    case MessageId::FrameNeither:
      // The upper case makes an unrecognised message stand out among the ordinary frame lines.
      return "NE CORRESPOND À AUCUN DES DEUX APPAREILS (vitesse de transmission incorrecte, câble défectueux, "
             "autre appareil ou parasites)";
    // This and the next two texts start with " ; " so they continue the line about one message.
    // {1} and {2} are what a thermometer driver and a light meter driver would read.
    case MessageId::FrameNeitherReadings: return " ; un pilote lirait : thermomètre {1} ; luxmètre {2}";
    case MessageId::FrameNoEnd: return " ; pas de fin de ligne : aucune mesure lue";
    case MessageId::FrameTooShort: return " ; message trop court : aucune mesure lue";
    case MessageId::PortNoSuchPort:
      // The Port texts put the port in {1}, and most put the system's error text in {2}.
      return "{1} : ce port n'existe pas (l'adaptateur est-il branché ?) ; probe find donne la liste des ports "
             "présents";
    case MessageId::PortInUse:
      return "{1} : occupé par un autre logiciel ({2}) ; fermez le logiciel qui l'utilise (souvent le "
             "logiciel d'acquisition) et recommencez";
    case MessageId::PortAccessDenied:
      // The Linux group name dialout is part of the wording, since the same text serves both
      // platforms.
      return "{1} : accès refusé ({2}) ; demandez l'autorisation d'utiliser les ports série (sous Linux, "
             "l'appartenance au groupe dialout)";
    case MessageId::PortAccessDeniedOrInUse:
      return "{1} : occupé par un autre logiciel, ou accès refusé ({2}) ; fermez le logiciel qui l'utilise "
             "(souvent le logiciel d'acquisition) et recommencez";
    case MessageId::PortNotSerial:
      // {3} is an example port name to suggest in place of what was given.
      return "{1} : ce n'est pas un port série ({2}) ; indiquez le nom d'un port, par exemple {3}";
    case MessageId::PortCannotOpen: return "{1} : impossible d'ouvrir ce port ({2})";
    case MessageId::PortCannotSet: return "{1} : impossible de régler ce port à 9 600 bit/s ({2})";
    // {2} follows "coupée" with no space, so it must be empty or carry its own leading space and
    // punctuation.
    case MessageId::PortHungUp: return "{1} : la liaison a été coupée{2} ; l'adaptateur est-il toujours branché ?";
    case MessageId::PortFailed:
      return "{1} : le port ne répond plus ({2}) ; l'adaptateur est-il toujours branché ?";
    // This is the wording for a bare system error code, so a code of 5 reads "erreur 5".
    case MessageId::SystemErrorNumber: return "erreur {1}";
    // It begins with " ; " so it can be appended to a port error, and {1} is the suggested port.
    case MessageId::PortDidYouMean: return " ; vouliez-vous dire {1} ?";
    // Watch : un fichier --output qui existe déjà, et des valeurs qui ne bougent plus
    case MessageId::UsageAppendOrReplace:
      // This has no arguments. The two options cannot be combined.
      return "--append et --replace ne s'emploient pas ensemble : choisissez l'une des deux";
    case MessageId::UsageOutputOnly: return "{1} ne s'emploie qu'avec watch --output (tapez probe help pour l'aide)";
    case MessageId::OutputExists:
      // {1} is the existing file. The text repeats the rule that a file is left untouched unless
      // --append or --replace is given.
      return "{1} existe déjà et n'a pas été modifié : indiquez un autre nom de fichier, ou ajoutez --append "
             "pour écrire les relevés à la fin de ce fichier (--replace, lui, effacerait tout ce que contient ce "
             "fichier pour y écrire les nouveaux relevés)";
    case MessageId::OutputOtherColumns:
      // {2} is the column number, and {3} and {4} are the file's header and the drivers' header.
      // {5} follows "ajouté" with no space, so it is empty or carries its own leading space, as
      // OutputHolds does. {6} is a suggested new file name.
      return "les colonnes de {1} ne correspondent pas à celles de ces pilotes (colonne {2} : « {3} » dans le "
             "fichier, « {4} » ici) : rien n'y a été ajouté{5}. Indiquez un autre nom de fichier, par exemple {6}.";
    case MessageId::OutputOtherTimes:
      // The arguments are shifted by one from the columns text: {2} and {3} are the two time
      // formats, {4} the attached detail, and {5} the suggested name.
      return "l'heure est écrite sous une autre forme dans {1} (« {2} » dans le fichier, « {3} » ici) : rien n'y "
             "a été ajouté{4}. Indiquez un autre nom de fichier, par exemple {5}.";
    case MessageId::WatchReadingsStill:
      // {1} is the driver and {2} the seconds without change. This wording uses "ses mesures" for
      // a device with several readings.
      return "{1} : aucune de ses mesures n'a changé depuis {2} s. Vérifiez que l'appareil est toujours allumé "
             "et que son câble est bien branché. (Dans un bain très stable, la température peut toutefois rester "
             "identique aussi longtemps.)";
    case MessageId::WatchLightStill:
      // This is the light meter variant, with one reading ("sa mesure") and a lighting example
      // instead of a bath.
      return "{1} : sa mesure n'a pas changé depuis {2} s. Vérifiez que l'appareil est toujours allumé et que "
             "son câble est bien branché. (Sous un éclairage très stable, l'éclairement peut toutefois rester "
             "identique aussi longtemps.)";
    case MessageId::WatchReadingsMoving: return "{1} : ses mesures changent de nouveau.";
    // Watch : un enregistrement lancé avant que l'appareil n'envoie quoi que ce soit, une unité qui
    // change, un port qui disparaît pendant qu'un autre apparaît
    case MessageId::OutputHolds: return " (contenu du fichier, inchangé : {1} {1:relevé|relevés}, du {2} au {3})";
    case MessageId::WatchAppendWaiting:
      // {1} is the file and {2} the drivers whose units must be compared before anything is
      // appended.
      return "rien ne sera ajouté à {1} avant l'arrivée des mesures de {2}, dont les unités doivent d'abord être "
             "comparées aux colonnes du fichier ; en attente de ces mesures (Ctrl+C pour arrêter)";
    case MessageId::WatchSilentAtStart:
      // {1} is the driver and {2} the seconds waited. The text says watch keeps running, with
      // empty columns until the first readings.
      return "{1} : l'appareil n'a rien envoyé en {2} s. Ses colonnes restent vides tant qu'il n'envoie rien, et "
             "probe watch continue ; l'unité sera ajoutée au nom de chaque colonne dès ses premières mesures.";
    case MessageId::WatchNothingYet:
      // This is used when the silence has lasted since launch. {2} is the total in seconds.
      return "{1} : l'appareil n'a rien envoyé depuis {2} s, c'est-à-dire depuis le lancement, et ses colonnes "
             "restent vides. Vérifiez que l'appareil est allumé, que son câble est branché et que l'adaptateur "
             "USB-série l'est aussi (probe find indique sur quel port il se trouve).";
    case MessageId::WatchFirstReadings:
      return "{1} : l'appareil a commencé à envoyer ses mesures ; elles sont enregistrées à partir de maintenant.";
    case MessageId::WatchUnitChanged:
      // {2} is the new unit and {3} the old one. {2} appears twice because the new header shows
      // it.
      return "{1} : l'appareil envoie maintenant « {2} » au lieu de « {3} » : les relevés suivants sont écrits "
             "sous un nouvel en-tête, qui indique « {2} ».";
    case MessageId::WatchUnitChangedNewFile:
      // {3} is the old unit kept in {4}, the file that stops here, and recording goes on in {5}.
      return "{1} : l'appareil envoie maintenant « {2} » au lieu de « {3} ». Pour qu'aucune mesure ne se retrouve "
             "sous une autre unité, {4} s'arrête ici, avec les relevés en « {3} », et l'enregistrement continue "
             "dans {5}.";
    case MessageId::WatchPortGone:
      // {4} is named before {3} in the sentence. {1} is the port that vanished, {2} the port that
      // appeared, {3} the driver still tied to {1}, and {4} the file to use for {2}.
      return "{1} a disparu et {2} vient d'apparaître : si l'adaptateur USB-série est maintenant sur {2}, utilisez "
             "{4} ({3} ne lit que {1} ; ses mesures restent à leur dernière valeur jusqu'au retour de {1})";
    case MessageId::WatchPortStillMissing:
      // This is the same situation, reached while {1} is still absent. {3} is the driver and {4}
      // the file to use.
      return "{1}, le port de {3}, n'est toujours pas là, et {2} vient d'apparaître : si l'adaptateur USB-série "
             "est sur {2}, utilisez {4}";
    // Watch : un fichier où l'on ne peut plus écrire pendant l'enregistrement (un disque plein)
    case MessageId::WatchCannotStart:
      // This text is for a failure before anything was written. The next one is for a failure
      // after recording began, and it says that recording resumes, which WatchWritingAgain then
      // reports.
      return "impossible d'écrire dans {1} : le disque est plein, ou ce fichier ne peut pas être écrit à cet "
             "endroit ; rien n'a été enregistré. Libérez de la place, ou enregistrez dans un autre dossier "
             "(--output).";
    case MessageId::WatchCannotWrite:
      return "impossible d'écrire dans {1} : le disque est plein, ou ce fichier ne peut pas être écrit à cet "
             "endroit ; les relevés ne sont plus enregistrés. Libérez de la place, ou enregistrez dans un autre "
             "dossier (--output) ; probe watch continue et les enregistrera de nouveau dès que possible.";
    case MessageId::WatchWritingAgain:
      // {2} counts the readings lost meanwhile, with singular and plural wordings.
      return "{1} peut de nouveau être écrit : les relevés sont de nouveau enregistrés ({2} {2:relevé n'a pas "
             "été enregistré|relevés n'ont pas été enregistrés})";
    case MessageId::WatchHeaderNotWritten:
      // This is for disk problems. HeaderHeld below covers a file kept open by another program,
      // where readings still go in but the units are added later.
      return "impossible d'écrire les unités dans l'en-tête de {1} : le disque est plein, ou ce fichier ne peut "
             "pas être écrit à cet endroit ; ses colonnes restent nommées sans leur unité. Libérez de la place, "
             "ou enregistrez dans un autre dossier (--output).";
    case MessageId::WatchHeaderHeld:
      return "impossible d'écrire les unités dans l'en-tête de {1} : un autre programme a ouvert ce fichier (un "
             "tableur ?). Les relevés continuent d'y être enregistrés, sous des colonnes nommées sans leur unité ; "
             "fermez le fichier dans ce programme, et probe watch ajoutera les unités à la prochaine unité reconnue "
             "ou à la fin de l'enregistrement.";
    case MessageId::WatchReadingsLost:
      // {1} is the number of lost readings, with its plural form.
      return "{1} {1:relevé n'a pas été enregistré|relevés n'ont pas été enregistrés}, faute de pouvoir écrire "
             "dans le fichier (disque plein, ou dossier où l'on ne peut pas écrire)";
    // Names near a driver's or a port's
    case MessageId::NameMissOpensBuiltPort:
      // {1} is the driver file and {2} the port it actually opens. {3} is the wanted port and {4}
      // the name that would open it.
      return "{1} ouvre {2} : son nom ne désigne aucun port, le pilote ouvre donc le port prévu à l'origine ; "
             "pour qu'il ouvre {3}, renommez-le en {4}";
    case MessageId::NameMissOpensOtherPort:
      // Here the file does not open {2}, so {3} is the name that would.
      return "{1} n'ouvre pas {2} : son nom ne désigne aucun port, le pilote ouvre donc le port prévu à "
             "l'origine ; pour qu'il ouvre {2}, renommez-le en {3}";
    case MessageId::NameMissExtensionHidden:
      // This suffix begins with a space and a parenthesis, to follow a NameMiss text. {1} is the
      // name to type in File Explorer.
      return " (l'extension figure deux fois à la fin de son nom, ce qui arrive lorsque Windows masque les "
             "extensions des fichiers : dans l'Explorateur de fichiers, tapez seulement {1})";
    case MessageId::HintPortMeantAsCommand:
      // {1} is what was typed and {2} the port it seems to mean.
      return "commande inconnue « {1} » : pour voir ce qui arrive sur {2}, tapez  probe line {2}  ou  probe find {2}";
    // Ports that do not answer or go away; the summary of line
    case MessageId::FindLate:
      // Only the port in {1} is passed. The Bluetooth case is stated as a possibility, not a
      // diagnosis.
      return "{1} : le port n'a pas répondu à temps ; cela peut arriver avec un port Bluetooth dont l'appareil "
             "est éteint";
    case MessageId::CheckLate:
      // {3} is the time limit in seconds. The retry of about once a second is stated as part of
      // the wording.
      return "{1}, le port de {2}, n'a pas répondu dans un délai de {3} s (cela peut arriver avec un port "
             "Bluetooth dont l'appareil est éteint) : {2} ne lira rien tant que ce port ne répondra pas ; le "
             "pilote essaie de l'ouvrir de nouveau environ une fois par seconde";
    case MessageId::PortGone:
      // {2} is the system's error text.
      return "{1} : le port a disparu ({2}) ; vérifiez que l'adaptateur est toujours branché et que l'appareil "
             "est allumé";
    case MessageId::LineSummaryRate:
      // {1} messages in {2} s, {3} complete, {4} s from first to last complete, {5} per second and
      // {6} unfit. For example, 25, 12 and 24 read "25 messages reçus en 12 s, dont 24 complets".
      // Three of the counts choose their own plural.
      return "{1} {1:message reçu|messages reçus} en {2} s, dont {3} {3:complet|complets} ; {4} s entre le "
             "premier et le dernier message complet, soit {5} {5:message|messages} par seconde (un appareil en "
             "envoie environ 2) ; messages ne correspondant à aucun des deux appareils : {6}";
    case MessageId::LineSummaryNoRate:
      // This is used when too few complete messages arrived, with {4} the minimum needed. Because
      // the rate is dropped, the unfit count moves to {5}.
      return "{1} {1:message reçu|messages reçus} en {2} s, dont {3} {3:complet|complets} ; cadence non "
             "calculée (il faut au moins {4} messages complets) ; messages ne correspondant à aucun des deux "
             "appareils : {5}";
    // Slips: a misspelt command, a driver beside the probe, a copy named as its original
    case MessageId::UsageCommandMeant:
      // {2} is the command it resembles, and it appears twice. The text states that nothing was
      // run.
      return "commande inconnue « {1} » : vouliez-vous dire {2} ? Rien n'a été lancé : retapez la commande "
             "avec {2}.";
    case MessageId::DriverBesideProbe:
      // {1} is the requested driver and {2} the file of that name beside probe.exe that is used
      // instead.
      return "{1} n'est pas dans ce dossier : le programme probe utilise à la place {2}, celui qui se trouve à "
             "côté de probe.exe.";
    case MessageId::NameCopyOpensBuiltPort:
      // {1} is the copy and {2} the port it opens. {3} and {4} show a sample driver name and its
      // port to explain the numbering.
      return "{1} ouvre {2}, comme le fichier dont il est la copie : son nom ne désigne aucun port, il ouvre donc "
             "le port prévu à l'origine. Le numéro qui figure dans le nom d'un pilote est celui de son port ({3} "
             "ouvre {4}), et aucun appareil de ce type n'a été trouvé sur les ports : une fois son appareil "
             "branché et allumé, renommez la copie avec le numéro du port de cet appareil.";
    case MessageId::NameCopyForHeardPort:
      // {3} is the new name for the copy, {4} the port where {5}, an instrument phrase, was heard.
      return "{1} ouvre {2}, comme le fichier dont il est la copie : son nom ne désigne aucun port, il ouvre donc "
             "le port prévu à l'origine. Le numéro qui figure dans le nom d'un pilote est celui de son port : il "
             "y a {5} sur {4} ; pour cet appareil, renommez la copie en {3}.";
    case MessageId::NameMissNameTaken:
      // {3} is the name that would open {2}, already taken by another file.
      return "{1} n'ouvre pas {2} : son nom ne désigne aucun port, il ouvre donc le port prévu à l'origine ; {3}, "
             "le nom qui ouvre {2}, est déjà celui d'un autre fichier de ce dossier.";
    case MessageId::NameCopyNotNeeded:
      // {3} lists the drivers already present for the instruments found.
      return "{1} ouvre {2}, comme le fichier dont il est la copie : son nom ne désigne aucun port, il ouvre donc "
             "le port prévu à l'origine. Cette copie n'est pas nécessaire : les appareils de ce type qui ont été "
             "trouvés ont déjà leur pilote à côté d'elle ({3}) ; vous pouvez la supprimer.";
    // This joins the final pair of a list with "et", for example "COM3 et COM4".
    case MessageId::ListLast: return "{1} et {2}";
  }
  // This is reached only by an id with no case above. It returns the empty string rather than a
  // null pointer.
  return "";
}
