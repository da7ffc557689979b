// A small HTTP server on 127.0.0.1 and an ephemeral port, for tests of the HTTP client: it
// answers every request with one fixed reply, optionally after a delay, and remembers what it
// was sent. It serves on its own thread and stops when the object goes away.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LocalHttpServer {
 public:
  struct Request {
    std::string method, path, contentType, body;
  };
  // `status` and `body` are the reply; `delayMs` is how long it waits before answering.
  LocalHttpServer(int status, std::string body, int delayMs = 0);
  ~LocalHttpServer();
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  std::vector<Request> requests() const;

 private:
  void Serve();
  void Answer(int client);
  int listenFd_ = -1;
  int port_ = 0;
  int status_;
  std::string body_;
  int delayMs_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, held while it lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
