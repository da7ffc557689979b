// The libcurl client of the desktop and the headless runner.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/platform/Http.h"

namespace eng {

namespace {

// Called by libcurl for each piece of the answer. Returning any number other than the bytes
// offered would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl, opened on the first request rather than linked: most runs never send one (no holiday
// service is set), and the library with its TLS, Kerberos and LDAP dependencies is some 5 MB of
// resident pages in every process that links it.
struct CurlLib {
  bool ok = false;
  std::string error;
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
};

// F is deduced from the member passed in, so the symbol's address takes that member's function
// type.
template <class F>
bool Bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

// Process-wide, once; never closed, because other worlds may still send.
const CurlLib& Curl() {
  // Both statics are shared by every client; call_once makes threads that arrive together wait
  // until the table is filled.
  static CurlLib lib;
  static std::once_flag once;
  std::call_once(once, [] {
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = dlerror();
      lib.error = std::string("the HTTP library cannot be loaded: ") + (why ? why : "libcurl.so.4 not found");
      return;
    }
    // The chain stops at the first missing name, so `ok` is true only when every pointer is set.
    lib.ok = Bind(h, "curl_global_init", lib.global_init) && Bind(h, "curl_easy_init", lib.easy_init) &&
             Bind(h, "curl_easy_setopt", lib.easy_setopt) && Bind(h, "curl_easy_perform", lib.easy_perform) &&
             Bind(h, "curl_easy_getinfo", lib.easy_getinfo) && Bind(h, "curl_easy_strerror", lib.easy_strerror) &&
             Bind(h, "curl_easy_cleanup", lib.easy_cleanup);
    if (!lib.ok) {
      lib.error = "the HTTP library lacks a function it should have";
      return;
    }
    // Must precede any easy handle, and runs inside call_once so that it happens a single time.
    lib.global_init(CURL_GLOBAL_DEFAULT);
  });
  return lib;
}

// Keeps no state between requests: each call makes its own handle and releases it before
// returning.
class CurlHttpClient : public HttpClient {
 public:

  HttpResponse PostForm(const std::string& url, const std::vector<FormField>& fields, double timeoutSeconds) override {
    HttpResponse r;
    // Tested before the library is loaded, so a malformed address is reported as such even where
    // libcurl is absent.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      r.outcome = HttpResponse::Outcome::BadRequest;
      r.error = "not a web address: " + url;
      return r;
    }
    const CurlLib& lib = Curl();
    if (!lib.ok) {
      r.outcome = HttpResponse::Outcome::Failed;
      r.error = lib.error;
      return r;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
      r.outcome = HttpResponse::Outcome::BadRequest;
      r.error = "cannot make an HTTP request";
      return r;
    }
    std::string body = EncodeForm(fields);
    char errorText[CURL_ERROR_SIZE] = {};
    // libcurl reads 0 as no time limit of the caller's, so at least 1 ms is passed: 0.0004 s
    // rounds to 0 and becomes 1, 2.5 s becomes 2500.
    long ms = timeoutSeconds > 0 ? std::max(1L, std::lround(timeoutSeconds * 1000)) : 1;
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as the answer, with its 3xx status.
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: the game owns its signals
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    lib.easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so `body` must live until the transfer ends.
    lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    CURLcode rc = lib.easy_perform(curl);
    // Success means that an HTTP answer arrived, so a 404 or 500 also counts as Answered and
    // callers must look at `status`.
    if (rc == CURLE_OK) {
      r.outcome = HttpResponse::Outcome::Answered;
      lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
      // A transfer that broke off may have delivered part of the body already.
      r.body.clear();
      switch (rc) {
        case CURLE_COULDNT_CONNECT:
        // In these two cases no connection was made, so the form was not sent; after a time-out
        // the server may still have received it.
        case CURLE_COULDNT_RESOLVE_HOST: r.outcome = HttpResponse::Outcome::Refused; break;
        case CURLE_OPERATION_TIMEDOUT: r.outcome = HttpResponse::Outcome::TimedOut; break;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: r.outcome = HttpResponse::Outcome::BadRequest; break;
        default: r.outcome = HttpResponse::Outcome::Failed; break;
      }
      // The buffer holds the more detailed text but can be empty, and then the general one for the
      // code is used.
      r.error = *errorText ? errorText : lib.easy_strerror(rc);
    }
    lib.easy_cleanup(curl);
    return r;
  }
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

std::unique_ptr<HttpClient> MakeDefaultHttpClient() { return MakeCurlHttpClient(); }

}  // namespace eng
