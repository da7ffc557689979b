// The browser build's HTTP client. A page may not make a blocking request with a time-out from
// its main thread, and the game's one request (the holiday lookup) has no address in a browser,
// so every request is answered as refused with a clear line; callers treat it as no answer.
#include "engine/platform/Http.h"

namespace eng {

namespace {

class BrowserHttpClient : public HttpClient {
 public:
  HttpResponse PostForm(const std::string& url, const std::vector<FormField>&, double) override {
    HttpResponse r;
    r.outcome = HttpResponse::Outcome::Refused;
    r.error = "network unavailable in the browser build: " + url + " not asked";
    return r;
  }
};

}  // namespace

std::unique_ptr<HttpClient> MakeDefaultHttpClient() { return std::make_unique<BrowserHttpClient>(); }

}  // namespace eng
