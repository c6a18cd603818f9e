// Proxies as the system below names them, and as WinHTTP does.
#pragma once

#include "com/WideText.h"

#include <string>
#include <string_view>
#include <vector>

// "host:port" of "http://user:password@host:port/", of "host:port" too; "socks=host:port" for the
// SOCKS kinds. User and password have no place in WinHTTP's lists: they are dropped. Empty for
// "direct://" and for what names no host.
std::string ProxyEntry(std::string_view proxy);

// Entries of a list of answers, "http://a:80", "direct://", up to the first direct way; separated by
// ';'. Empty for a direct connection.
std::string ProxyList(const std::vector<std::string> &answers);

// Of the environment's no_proxy, "localhost, .a.example,b.example": "localhost;*.localhost;*.a.example...".
// A name there stands for its subdomains too.
std::string BypassList(std::string_view noProxy);

// For GlobalFree; null for an empty text. Throws E_OUTOFMEMORY.
WCHAR *GlobalText(std::string_view text);
