// The row of the native test deliverables that run on a pseudo-terminal
// (shared_port_test, threads_test): the port is a path relative to the
// test's working folder, where the test links it to the pty.
#include "deliverable.h"

const char DeliverableFamily[] = "";
const unsigned DeliverablePort = 2;
const char DeliverablePortName[] = "port-under-test";
const char DeliverableTitle[] = "Thermom\xE8" "tre sur un port partag\xE9";
const char DeliverableDetail[] = "DLL de test";
const char DeliverableFindTitle[] = "Thermom\xE8" "tre, port auto";
const char DeliverableFindDetail[] = "DLL de test";
