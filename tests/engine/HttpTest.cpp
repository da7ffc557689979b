/*
 * Exercises form posts from encoding to outcome, using servers and ports on the local machine. The
 * outcome tells how the exchange ended, while the status and ok() judge an answer that did arrive,
 * so the tests check them separately. One post goes through the client that the world provides;
 * the others use a curl client made directly.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/platform/Http.h"
#include "support/LocalHttpServer.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::LocalHttpServer;
using testing_support::RefusingPort;
using testing_support::TestWorld;

namespace {

TEST(Http, EncodesFormFieldsInOrder) {
  EXPECT_EQ(EncodeForm({}), "");
  EXPECT_EQ(EncodeForm({{"d", "2026-10-01"}}), "d=2026-10-01");
  // A space becomes %20 rather than a plus sign, text outside ASCII is escaped byte by byte as
  // UTF-8 (three bytes for each of the two characters here), and ~ . _ - stay as they are.
  EXPECT_EQ(EncodeForm({{"a b", "x&y=z"}, {"name", "小明"}, {"t", "~._-+/"}}),
            "a%20b=x%26y%3Dz&name=%E5%B0%8F%E6%98%8E&t=~._-%2B%2F");
}

TEST(Http, PostsTheFormAndReadsTheAnswer) {
  LocalHttpServer server(200, "2");
  TestWorld w;
  HttpResponse r = Http::Of(*w).PostForm(server.url("/jiari/"), {{"d", "2026-10-01"}, {"who", "a&b"}}, 2.0);
  ASSERT_EQ(r.outcome, HttpResponse::Outcome::Answered) << r.error;
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "2");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/jiari/");
  EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].body, "d=2026-10-01&who=a%26b");
}

TEST(Http, AnErrorStatusIsAnAnswerButNotOk) {
  LocalHttpServer server(500, "broken");
  auto client = MakeCurlHttpClient();
  HttpResponse r = client->PostForm(server.url(), {}, 2.0);
  EXPECT_EQ(r.outcome, HttpResponse::Outcome::Answered);
  EXPECT_EQ(r.status, 500);
  EXPECT_FALSE(r.ok());
}

TEST(Http, ARefusedConnectionSaysSo) {
  RefusingPort closed;
  auto client = MakeCurlHttpClient();
  HttpResponse r = client->PostForm("http://127.0.0.1:" + std::to_string(closed.port()) + "/", {{"d", "1"}}, 2.0);
  EXPECT_EQ(r.outcome, HttpResponse::Outcome::Refused) << r.error;
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
}

TEST(Http, ASlowAnswerEndsAtTheTimeOut) {
  LocalHttpServer server(200, "late", 3000);
  auto client = MakeCurlHttpClient();
  // A steady clock, so that a change of the system time cannot distort the measured wait.
  auto t0 = std::chrono::steady_clock::now();
  HttpResponse r = client->PostForm(server.url(), {{"d", "1"}}, 0.3);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(r.outcome, HttpResponse::Outcome::TimedOut) << r.error;
  EXPECT_TRUE(r.body.empty());
  // A loose bound only: the client gave up long before the server would have answered.
  EXPECT_LT(waited, 2.5);
}

TEST(Http, OnlyWebAddressesAreSent) {
  auto client = MakeCurlHttpClient();
  // An address without a scheme is turned down just like a foreign scheme, and with an outcome of
  // its own rather than as a failed connection.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "127.0.0.1:80", ""}) {
    HttpResponse r = client->PostForm(url, {}, 1.0);
    EXPECT_EQ(r.outcome, HttpResponse::Outcome::BadRequest) << url;
  }
}

}  // namespace
