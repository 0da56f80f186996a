#pragma once
// The file a library was loaded from, one file per platform.

// The path of the library's file (its long form on Windows, where a host may
// load it by its 8.3 short name, with '?' for any character beyond ASCII);
// empty when it cannot be had. module: the library's own module handle on
// Windows, unused elsewhere.
const char* LoadedFilePath(void* module);

// The extension of a library's file: ".dll", ".so".
extern const char LibraryExtension[];
