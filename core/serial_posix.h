#pragma once
// The POSIX open behind PlatformOpen, for a program that must say why a
// port cannot be had: the device opened read-write without becoming the
// controlling terminal, held exclusively (flock and TIOCEXCL) and set to raw
// 9600 8N1. Gives the descriptor, or minus the reason's errno: ENOENT no
// such device, EACCES or EPERM no permission, ENOTTY not a terminal,
// EWOULDBLOCK or EBUSY held by another program.
int OpenSerialDevice(const char* path);
