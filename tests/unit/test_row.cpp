// The row of constants that a deliverable gets from its build, for tests that
// link the export interface without a deliverable.
#include "deliverable.h"

const char DeliverableFamily[] = "thermcom";
const unsigned DeliverablePort = 2;
const char DeliverablePortName[] = "";
const char DeliverableTitle[] = "Thermom\xE8" "tre de test en Com{port}:";
const char DeliverableDetail[] = "DLL de test en com{port}:";
const char DeliverableFindTitle[] = "Thermom\xE8" "tre de test, port auto";
const char DeliverableFindDetail[] = "DLL de test sur le port de son instrument";
