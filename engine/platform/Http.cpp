/*
 * Turns form fields into a percent-encoded request body and hands out the world's HTTP client,
 * which is made on the first request for it and then kept.
 */
#include "engine/platform/Http.h"

#include <string>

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
    // Separators inside a name or value are encoded too, so "a&b" becomes "a%26b" and cannot be
    // taken for two fields.
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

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
    // The first field leaves at least "=" behind, so this test holds even when its name and value
    // are empty.
    if (!out.empty()) out += '&';
    Encode(out, f.name);
    out += '=';
    Encode(out, f.value);
  }
  return out;
}

HttpClient& Http::Of(World& w) {
  Http& h = w.Single<HttpSlot>().http;
  if (!h.client_) h.client_ = MakeDefaultHttpClient();
  return *h.client_;
}

}  // namespace eng
