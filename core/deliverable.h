#pragma once
// One deliverable's row: generated from deliverables/CMakeLists.txt.

// A file named <family><N> (thermcom12.dll) opens COM<N>; empty: the file's
// name chooses nothing.
extern const char DeliverableFamily[];
// The port it was built for, opened under any other file name.
extern const unsigned DeliverablePort;
// The device opened for the built port; empty for the port's own name
// ("Com2:"). Only a test row gives a device of its own here.
extern const char DeliverablePortName[];
// titre and detail, Windows-1252, with PortPlace where the number of the
// opened port goes.
extern const char DeliverableTitle[];
extern const char DeliverableDetail[];
constexpr char PortPlace[] = "{port}";
