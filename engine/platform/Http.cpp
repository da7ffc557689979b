#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/World.h"

namespace eng {

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void Encode(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient() {
    // Process-wide set-up, once; it is not undone because other worlds may still send.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  HttpResponse PostForm(const std::string& url, const std::vector<FormField>& fields, double timeoutSeconds) override {
    HttpResponse r;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      r.outcome = HttpResponse::Outcome::BadRequest;
      r.error = "not a web address: " + url;
      return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
      r.outcome = HttpResponse::Outcome::BadRequest;
      r.error = "cannot make an HTTP request";
      return r;
    }
    std::string body = EncodeForm(fields);
    char errorText[CURL_ERROR_SIZE] = {};
    long ms = timeoutSeconds > 0 ? std::max(1L, std::lround(timeoutSeconds * 1000)) : 1;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: the game owns its signals
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
      r.outcome = HttpResponse::Outcome::Answered;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
      r.body.clear();
      switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST: r.outcome = HttpResponse::Outcome::Refused; break;
        case CURLE_OPERATION_TIMEDOUT: r.outcome = HttpResponse::Outcome::TimedOut; break;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: r.outcome = HttpResponse::Outcome::BadRequest; break;
        default: r.outcome = HttpResponse::Outcome::Failed; break;
      }
      r.error = *errorText ? errorText : curl_easy_strerror(rc);
    }
    curl_easy_cleanup(curl);
    return r;
  }
};

struct HttpSlot {
  Http http;
};

}  // namespace

const char* ToString(HttpResponse::Outcome o) {
  switch (o) {
    case HttpResponse::Outcome::Answered: return "answered";
    case HttpResponse::Outcome::Refused: return "refused";
    case HttpResponse::Outcome::TimedOut: return "timed out";
    case HttpResponse::Outcome::BadRequest: return "bad request";
    case HttpResponse::Outcome::Failed: return "failed";
  }
  return "failed";
}

std::string EncodeForm(const std::vector<FormField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += '&';
    Encode(out, f.name);
    out += '=';
    Encode(out, f.value);
  }
  return out;
}

std::unique_ptr<HttpClient> MakeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

HttpClient& Http::Of(World& w) {
  Http& h = w.Single<HttpSlot>().http;
  if (!h.client_) h.client_ = MakeCurlHttpClient();
  return *h.client_;
}

}  // namespace eng
