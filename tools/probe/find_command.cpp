/*
 * Gives exit status 1 for any options, without reading them.
 */
#include "find_command.h"

int RunFind(const FindOptions&) { return 1; }
