#pragma once
// The probe keeps every text in UTF-8; Windows takes file names and console
// text in UTF-16. These convert at each system call.
#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const wchar_t* wide, size_t length);
std::string Narrow(const std::wstring& wide);
