/*
 * Loads libcurl at run time and hands it out as a table of function pointers, or as a text saying
 * why there is none. Curl and CurlLibraryError share one process-wide result, made by whichever is
 * called first; a failed load is therefore remembered, not tried again. CurlLibraryProblem repeats
 * the lookup on a library of the caller's choice, without starting curl or touching that result.
 */
#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <optional>
#include <string>
#include <type_traits>

namespace fs {
namespace {

constexpr const char* kCurlLibrary = "libcurl.so.4";

// Either api is set and error is empty, or api is empty and error holds the reason.
struct Library {
  std::optional<CurlApi> api;
  std::string error;
};

// Opens soname and finds every function in it; the handle is null, and the
// error says why, when either fails.
Library Find(const char* soname, void*& handle) {
  Library library;
  // RTLD_NOW resolves the library's own symbols here, so a missing one fails the open instead of a
  // later call. RTLD_LOCAL keeps its names out of other libraries' lookups.
  handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    library.error = why ? why : std::string(soname) + ": cannot be opened";
    return library;
  }
  CurlApi api{};
  bool whole = true;
  auto take = [&](auto& function, const char* name) {
    void* found = dlsym(handle, name);
    // Only the first missing name is reported; later ones leave the message alone.
    if (!found && whole) {
      whole = false;
      library.error = std::string(soname) + " has no " + name + " (libcurl 7.85 or later is needed)";
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(found);
  };
  take(api.global_init, "curl_global_init");
  take(api.easy_init, "curl_easy_init");
  take(api.easy_setopt, "curl_easy_setopt");
  take(api.easy_getinfo, "curl_easy_getinfo");
  take(api.easy_strerror, "curl_easy_strerror");
  take(api.easy_cleanup, "curl_easy_cleanup");
  take(api.multi_init, "curl_multi_init");
  take(api.multi_add_handle, "curl_multi_add_handle");
  take(api.multi_remove_handle, "curl_multi_remove_handle");
  take(api.multi_perform, "curl_multi_perform");
  take(api.multi_info_read, "curl_multi_info_read");
  take(api.multi_cleanup, "curl_multi_cleanup");
  take(api.url, "curl_url");
  take(api.url_set, "curl_url_set");
  take(api.url_get, "curl_url_get");
  take(api.url_cleanup, "curl_url_cleanup");
  take(api.free, "curl_free");
  if (!whole) {
    dlclose(handle);
    // Nulled so that CurlLibraryProblem does not close it a second time.
    handle = nullptr;
    return library;
  }
  library.api = api;
  return library;
}

Library Open() {
  // Kept open for the rest of the run, as a linked library would be.
  void* handle = nullptr;
  Library library = Find(kCurlLibrary, handle);
  if (!library.api) return library;
  // Once per process, before any handle, as curl asks.
  if (const CURLcode code = library.api->global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    // The text comes from the library's own table, so it must be built before api is reset.
    library.error = std::string(kCurlLibrary) + " could not start: " + library.api->easy_strerror(code);
    library.api.reset();
  }
  return library;
}

// A function-local static: concurrent first callers wait for one Open.
const Library& Loaded() {
  static const Library library = Open();
  return library;
}

}  // namespace

const CurlApi* Curl() {
  const Library& library = Loaded();
  return library.api ? &*library.api : nullptr;
}

const std::string& CurlLibraryError() { return Loaded().error; }

std::string CurlLibraryProblem(const char* soname) {
  void* handle = nullptr;
  Library library = Find(soname, handle);
  // dlopen counts its openings, so this drops only the reference taken above, even if the game
  // holds the same library.
  if (handle) dlclose(handle);
  return library.error;
}

}  // namespace fs
