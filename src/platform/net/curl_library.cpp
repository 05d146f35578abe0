// libcurl, loaded with dlopen when the first HTTP client starts instead of by the program's
// loader, behind the functions of <curl/curl.h> that the client calls.
//
// Why: Debian's libcurl links GnuTLS (through librtmp) beside OpenSSL, and GnuTLS sets itself up
// as it loads (its ASN.1 tables, its priorities): 0.8 MiB of pages for a library the client never
// uses, since its transfers speak only http and https over OpenSSL. GnuTLS skips that when
// GNUTLS_NO_IMPLICIT_INIT is set as it loads, which only a library loaded later can arrange.
// A process that also links libcurl itself gets the same library through these functions.

// The functions are defined here by their plain names; libcurl's type-checking macros for
// curl_easy_setopt and curl_easy_getinfo would rename them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

template <class F>
F symbol(void* library, const char* name) {
  void* found = dlsym(library, name);
  if (found == nullptr) throw std::runtime_error(std::string("libcurl cannot be loaded: no ") + name);
  F f = nullptr;
  std::memcpy(&f, &found, sizeof f);
  return f;
}

struct Library {
  Library() {
    // Only while libcurl and what it links load: processes the app starts get the environment
    // as it was. The first client starts before the app starts any thread of its own.
    const bool set_here = std::getenv("GNUTLS_NO_IMPLICIT_INIT") == nullptr;
    if (set_here) setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0);
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (set_here) unsetenv("GNUTLS_NO_IMPLICIT_INIT");
    if (library == nullptr) throw std::runtime_error(std::string("libcurl cannot be loaded: ") + dlerror());
    global_init = symbol<decltype(global_init)>(library, "curl_global_init");
    easy_init = symbol<decltype(easy_init)>(library, "curl_easy_init");
    easy_setopt = symbol<decltype(easy_setopt)>(library, "curl_easy_setopt");
    easy_getinfo = symbol<decltype(easy_getinfo)>(library, "curl_easy_getinfo");
    easy_cleanup = symbol<decltype(easy_cleanup)>(library, "curl_easy_cleanup");
    easy_strerror = symbol<decltype(easy_strerror)>(library, "curl_easy_strerror");
    free = symbol<decltype(free)>(library, "curl_free");
    multi_init = symbol<decltype(multi_init)>(library, "curl_multi_init");
    multi_cleanup = symbol<decltype(multi_cleanup)>(library, "curl_multi_cleanup");
    multi_add_handle = symbol<decltype(multi_add_handle)>(library, "curl_multi_add_handle");
    multi_remove_handle = symbol<decltype(multi_remove_handle)>(library, "curl_multi_remove_handle");
    multi_perform = symbol<decltype(multi_perform)>(library, "curl_multi_perform");
    multi_poll = symbol<decltype(multi_poll)>(library, "curl_multi_poll");
    multi_wakeup = symbol<decltype(multi_wakeup)>(library, "curl_multi_wakeup");
    multi_info_read = symbol<decltype(multi_info_read)>(library, "curl_multi_info_read");
    multi_strerror = symbol<decltype(multi_strerror)>(library, "curl_multi_strerror");
    slist_append = symbol<decltype(slist_append)>(library, "curl_slist_append");
    slist_free_all = symbol<decltype(slist_free_all)>(library, "curl_slist_free_all");
    url = symbol<decltype(url)>(library, "curl_url");
    url_cleanup = symbol<decltype(url_cleanup)>(library, "curl_url_cleanup");
    url_set = symbol<decltype(url_set)>(library, "curl_url_set");
    url_get = symbol<decltype(url_get)>(library, "curl_url_get");
    url_strerror = symbol<decltype(url_strerror)>(library, "curl_url_strerror");
  }

  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*free)(void*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  const char* (*multi_strerror)(CURLMcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLU* (*url)() = nullptr;
  void (*url_cleanup)(CURLU*) = nullptr;
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
  CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int) = nullptr;
  const char* (*url_strerror)(CURLUcode) = nullptr;
};

// Loaded by curl_global_init, which the client calls before any other function; a library that
// cannot be loaded throws there, and the client's start fails with the reason.
const Library& curl() {
  static const Library library;
  return library;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return curl().global_init(flags); }
CURL* curl_easy_init() { return curl().easy_init(); }

// Passes the argument on as the type the option's number says it has, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  va_list args;
  va_start(args, option);
  CURLcode rc = CURLE_BAD_FUNCTION_ARGUMENT;
  if (option < CURLOPTTYPE_OBJECTPOINT) rc = curl().easy_setopt(easy, option, va_arg(args, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT || option >= CURLOPTTYPE_BLOB)
    rc = curl().easy_setopt(easy, option, va_arg(args, void*));
  else if (option < CURLOPTTYPE_OFF_T) rc = curl().easy_setopt(easy, option, va_arg(args, void (*)()));
  else rc = curl().easy_setopt(easy, option, va_arg(args, curl_off_t));
  va_end(args);
  return rc;
}

// Every kind of information is given back through a pointer.
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  va_list args;
  va_start(args, info);
  const CURLcode rc = curl().easy_getinfo(easy, info, va_arg(args, void*));
  va_end(args);
  return rc;
}

void curl_easy_cleanup(CURL* easy) { curl().easy_cleanup(easy); }
const char* curl_easy_strerror(CURLcode code) { return curl().easy_strerror(code); }
void curl_free(void* p) { curl().free(p); }
CURLM* curl_multi_init() { return curl().multi_init(); }
CURLMcode curl_multi_cleanup(CURLM* multi) { return curl().multi_cleanup(multi); }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) { return curl().multi_add_handle(multi, easy); }
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) { return curl().multi_remove_handle(multi, easy); }
CURLMcode curl_multi_perform(CURLM* multi, int* running) { return curl().multi_perform(multi, running); }
CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout_ms, int* ready) {
  return curl().multi_poll(multi, extra, count, timeout_ms, ready);
}
CURLMcode curl_multi_wakeup(CURLM* multi) { return curl().multi_wakeup(multi); }
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return curl().multi_info_read(multi, left); }
const char* curl_multi_strerror(CURLMcode code) { return curl().multi_strerror(code); }
curl_slist* curl_slist_append(curl_slist* list, const char* text) { return curl().slist_append(list, text); }
void curl_slist_free_all(curl_slist* list) { curl().slist_free_all(list); }
CURLU* curl_url() { return curl().url(); }
void curl_url_cleanup(CURLU* handle) { curl().url_cleanup(handle); }
CURLUcode curl_url_set(CURLU* handle, CURLUPart part, const char* text, unsigned int flags) {
  return curl().url_set(handle, part, text, flags);
}
CURLUcode curl_url_get(CURLU* handle, CURLUPart part, char** text, unsigned int flags) {
  return curl().url_get(handle, part, text, flags);
}
const char* curl_url_strerror(CURLUcode code) { return curl().url_strerror(code); }

}  // extern "C"
