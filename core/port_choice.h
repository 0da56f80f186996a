#pragma once
// The port a driver opens and the texts that name it, chosen once at
// start-up from the deliverable's row, in fixed buffers that keep their
// addresses for the library's life.
#include <cstddef>

constexpr size_t ChosenTextSize = 128;  // titre or detail with its NUL; longer texts are cut

// Chooses COM<port>, or with port 0 the port the deliverable was built for
// (none for a deliverable that finds its port), or with find none, and
// writes the texts for it. Runs before any export can be called.
void ChoosePort(unsigned port, bool find = false);

// The device name to open: "Com2:" below COM10, "\\.\COM12" from COM10 on
// (Windows opens those only by their device path), or the row's own name
// for its built port; empty when the driver finds its port.
extern const char* ChosenPortName;
extern char ChosenTitle[ChosenTextSize];   // titre, Windows-1252
extern char ChosenDetail[ChosenTextSize];  // detail, Windows-1252
