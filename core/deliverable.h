#pragma once
// One deliverable's row: generated from deliverables/CMakeLists.txt.

// A file named <family><N> (thermcom12.dll) opens COM<N>; empty: the file's
// name chooses nothing.
extern const char DeliverableFamily[];
// The port it was built for, opened under any other file name; 0: the
// driver finds its port.
extern const unsigned DeliverablePort;
// The device opened for the built port; empty for the port's own name
// ("Com2:"). Only a test row gives a device of its own here.
extern const char DeliverablePortName[];
// titre and detail, Windows-1252, with PortPlace where the number of the
// opened port goes.
extern const char DeliverableTitle[];
extern const char DeliverableDetail[];
// titre and detail of a driver that finds its port, whatever it finds: a
// host may copy the title once, so it never changes.
extern const char DeliverableFindTitle[];
extern const char DeliverableFindDetail[];
constexpr char PortPlace[] = "{port}";
