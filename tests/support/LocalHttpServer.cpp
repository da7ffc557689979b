/*
 * A background thread polls the listening socket, takes one client at a time, records its request
 * and sends the fixed reply. The constructor binds and listens before that thread starts, so the
 * port is known and clients can connect as soon as it returns. The mutex guards the request list,
 * which the test reads while the thread writes. Polls last at most 50 ms and the delay can be
 * woken, so destruction does not wait for a slow client.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <strings.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

// Gives back a bound socket that does not listen yet; the caller owns it and must close it.
int BindLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("cannot make a socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;  // an ephemeral port
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    throw std::runtime_error("cannot bind 127.0.0.1");
  }
  socklen_t len = sizeof a;
  // The kernel chose the port during bind, so it has to be read back, in network byte order.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// The value of a header line in `head` (case-insensitive name), or "".
std::string Header(const std::string& head, const std::string& name) {
  // The search starts after the first CRLF, which skips the request line. Names must agree in
  // length as well, so a longer name with the same beginning does not match.
  size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    size_t colon = head.find(':', at);
    if (colon == std::string::npos) break;
    std::string n = head.substr(at, colon - at);
    if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0) {
      size_t end = head.find("\r\n", colon);
      size_t b = head.find_first_not_of(' ', colon + 1);
      return head.substr(b, end - b);
    }
  }
  return "";
}

}  // namespace

LocalHttpServer::LocalHttpServer(int status, std::string body, int delayMs)
    : status_(status), body_(std::move(body)), delayMs_(delayMs) {
  listenFd_ = BindLoopback(port_);
  listen(listenFd_, 8);
  thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The flag is set before the wake-up so that the woken thread sees it. The socket is closed
  // after the join because Serve uses it until then.
  stopping_ = true;
  wake_.notify_all();
  thread_.join();
  close(listenFd_);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
  // Returns a copy made under the lock, which the caller can keep while more requests arrive.
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LocalHttpServer::Serve() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;  // wakes often enough to notice the stop
    int client = accept(listenFd_, nullptr, nullptr);
    if (client < 0) continue;
    Answer(client);
    close(client);
  }
}

void LocalHttpServer::Answer(int client) {
  // Read the head, then as much body as Content-Length says; give up after two seconds.
  std::string in;
  char buf[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  size_t headEnd = std::string::npos, want = 0;
  while (std::chrono::steady_clock::now() < deadline && !stopping_) {
    // The 4 is the blank line's CRLFCRLF. With headEnd 60 and a Content-Length of 12, reading ends
    // at 76 bytes.
    if (headEnd != std::string::npos && in.size() >= headEnd + 4 + want) break;
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = recv(client, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
    if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos)
      want = static_cast<size_t>(std::atoi(Header(in.substr(0, headEnd + 2), "Content-Length").c_str()));
  }
  // Without a complete head nothing is recorded or sent, and the client just sees the connection
  // close.
  if (headEnd == std::string::npos) return;
  Request r;
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the two characters from 4.
  size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
  r.method = in.substr(0, sp1);
  r.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
  r.contentType = Header(in.substr(0, headEnd + 2), "Content-Type");
  r.body = in.substr(headEnd + 4, want);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Recorded before the delay, so a test can see the request while its client still waits. The
    // wait releases the lock.
    requests_.push_back(r);
    // A slow answer: wait, but not past the server's own end.
    wake_.wait_for(lock, std::chrono::milliseconds(delayMs_), [this] { return stopping_.load(); });
  }
  if (stopping_) return;
  std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                      std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
  // With MSG_NOSIGNAL a client that has hung up causes an error return, not a SIGPIPE that would
  // end the test process.
  send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}

RefusingPort::RefusingPort() { fd_ = BindLoopback(port_); }

RefusingPort::~RefusingPort() { close(fd_); }

}  // namespace testing_support
