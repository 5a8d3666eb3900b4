#pragma once
// A small HTTP/1.1 server on 127.0.0.1 inside the test process: canned
// answers per path, served by one thread per connection, everything ended
// when the server is destroyed.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct Answer {
  int status = 200;
  std::string body;
  std::string location;           // for 3xx
  bool sendLength = true;         // Content-Length header
  size_t closeAfter = SIZE_MAX;   // body bytes sent before the connection drops
  size_t chunk = 0;               // 0: the body at once
  int chunkDelayMs = 0;
  bool silent = false;            // reads the request and never answers
  int delayMs = 0;                // waits this long before answering

  static Answer Ok(std::string b) {
    Answer a;
    a.body = std::move(b);
    return a;
  }
  static Answer Redirect(int s, std::string to) {
    Answer a;
    a.status = s;
    a.location = std::move(to);
    return a;
  }
  static Answer Silent() {
    Answer a;
    a.silent = true;
    return a;
  }
  Answer& Unsized() { sendLength = false; return *this; }
  Answer& Chunks(size_t size, int delayMs) { chunk = size; chunkDelayMs = delayMs; return *this; }
  Answer& DropAfter(size_t bytes) { closeAfter = bytes; return *this; }
  Answer& Delay(int ms) { delayMs = ms; return *this; }
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  void Route(const std::string& path, Answer answer);
  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  int Requests(const std::string& path);
  int TotalRequests() const { return total_; }

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> total_{0};
  std::mutex mutex_;
  std::map<std::string, Answer> routes_;
  std::map<std::string, int> counts_;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

}  // namespace nettest
