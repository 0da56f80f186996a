// The row of the two deliverables that share a port in shared_port_test:
// the port is a path relative to the test's working folder, where the test
// links it to a pseudo-terminal.
#include "deliverable.h"

const char DeliverableFamily[] = "";
const unsigned DeliverablePort = 2;
const char DeliverablePortName[] = "port-under-test";
const char DeliverableTitle[] = "Thermom\xE8" "tre sur un port partag\xE9";
const char DeliverableDetail[] = "DLL de test";
