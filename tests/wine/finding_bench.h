#pragma once
// The Wine benchmark of the drivers that find their port (finding_bench.cpp).

namespace wine_tests {

// Prints the time from the first reading to the first fresh one with 1, 4
// and every named port present, one of them the thermometer's; from an
// adapter's new port appearing to fresh readings; and an idle ead once
// found against the bare status query, as for the numbered drivers.
void TimeFinding(int runs);

}  // namespace wine_tests
