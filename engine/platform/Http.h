// The HTTP client: one blocking form POST with a time-out that the caller gives. The desktop and
// headless builds send it with libcurl; a browser build puts its own client behind the same
// interface. The frame that asks waits for the answer, so callers keep time-outs short.
//
// Only http:// and https:// addresses are sent, redirects are not followed, and the fields are
// URL-encoded in the body ("application/x-www-form-urlencoded"), in the order given.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

class World;

struct FormField {
  std::string name, value;
};

struct HttpResponse {
  enum class Outcome {
    Answered,   // the server answered (any status; see `status`)
    Refused,    // nothing listens there, or the host cannot be reached
    TimedOut,   // no complete answer within the time-out
    BadRequest, // the address was not a web address, or the request could not be made
    Failed,     // any other transport failure
  };
  Outcome outcome = Outcome::Failed;
  long status = 0;     // the HTTP status when answered
  std::string body;    // the answer's body when answered
  std::string error;   // one line saying what went wrong otherwise
  // Answered with a 2xx status.
  bool ok() const { return outcome == Outcome::Answered && status >= 200 && status < 300; }
};
const char* ToString(HttpResponse::Outcome o);

// "a=1&b=x%20y": each name and value percent-encoded (letters, digits and "-._~" stay as they
// are, UTF-8 bytes are encoded one by one).
std::string EncodeForm(const std::vector<FormField>& fields);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Blocks until the answer is complete or `timeoutSeconds` have passed.
  virtual HttpResponse PostForm(const std::string& url, const std::vector<FormField>& fields,
                                double timeoutSeconds) = 0;
};

// libcurl: the client of the desktop and the headless runner.
std::unique_ptr<HttpClient> MakeCurlHttpClient();

// The platform's own client: libcurl on the desktop and headless, the browser's in a web build.
std::unique_ptr<HttpClient> MakeDefaultHttpClient();

// The world's HTTP client (a single instance): the platform's own until a front end or a test
// installs another one.
class Http {
 public:
  static HttpClient& Of(World& w);
  void SetClient(std::unique_ptr<HttpClient> c) { client_ = std::move(c); }

 private:
  std::unique_ptr<HttpClient> client_;
};

}  // namespace eng
