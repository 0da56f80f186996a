// The constants a deliverable's row supplies, for the fuzz targets and the
// benchmarks, which link the exports without a real deliverable.
#include "deliverable.h"

const char DeliverableFamily[] = "";
const unsigned DeliverablePort = 2;
const char DeliverablePortName[] = "";
const char DeliverableTitle[] = "Titre d'essai";
const char DeliverableDetail[] = "D\xE9tail d'essai";
const char DeliverableFindTitle[] = "Titre d'essai, port auto";
const char DeliverableFindDetail[] = "D\xE9" "tail d'essai";
