#pragma once
// The Wine benchmark of a port that comes back (reconnect_bench.cpp).
#include "expected_answers.h"

namespace wine_tests {

// Prints the median time from the port being back to the first fresh
// reading, over several plugs of d's port.
void TimeReconnects(const Deliverable& d, int plugs);

}  // namespace wine_tests
