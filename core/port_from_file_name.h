#pragma once
// Which COM port a driver's file name asks for: a file named FAMILY<N> with
// the platform's extension (thermcom12.dll, LUXCOM9.DLL) asks for COM<N>.
// Family and extension match in any case; N runs from 1 to 255 and has no
// leading zero. Only the last part of path counts ('/' or '\' before it).

// The port number, or 0 when the name asks for none: another name, another
// family (or none: family empty), or a number out of range.
unsigned PortFromFileName(const char* path, const char* family, const char* extension);
// Whether the file's name is exactly FAMILY with the extension (thermcom.dll,
// any case): a driver so named finds its port, whichever file it came from.
bool FileNameFindsPort(const char* path, const char* family, const char* extension);
