#pragma once
// libcurl, opened the first time a web request needs it rather than when the
// program starts: with the libraries it brings (TLS, Kerberos, LDAP, SSH,
// IDN, compression) it was a third of what a program maps before main, and a
// headless run fetches nothing. Only HttpClient calls it.

#include <curl/curl.h>

#include <string>

namespace fs {

// The libcurl functions the game calls, as declared by curl's header.
struct CurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_url) url;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_free) free;
};

// Opens libcurl (once, on the first call; thread-safe) and initialises it.
// Null when it cannot be opened or lacks a function: CurlLibraryError() says why.
[[nodiscard]] const CurlApi* Curl();
[[nodiscard]] const std::string& CurlLibraryError();

// What would keep the library soname from serving as libcurl, as above,
// without touching the one the game uses (the checks of the failure messages).
[[nodiscard]] std::string CurlLibraryProblem(const char* soname);

}  // namespace fs
