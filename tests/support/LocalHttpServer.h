#pragma once
// A one-thread HTTP server on 127.0.0.1 with a free port, for the network
// tests. It answers every request with the same status, headers and body (or
// holds its answers until released, to test time limits and closing windows)
// and remembers the requests it saw.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillon::test {

class TLocalHttpServer {
 public:
  // silent: accept connections and read the requests but answer only after
  // Release(). headers: header lines to add to the answer, each ending in
  // CR LF ("Content-Type: text/plain; charset=ISO-8859-1\r\n").
  TLocalHttpServer(int status, std::string body, bool silent = false, std::string headers = "")
      : Status(status), Body(std::move(body)), Silent(silent), Headers(std::move(headers)) {
    Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (Listener < 0 || ::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Listener, 8) != 0 ||
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("local HTTP server: cannot listen");
    Port = ntohs(address.sin_port);
    Worker = std::thread([this] { Serve(); });
  }
  ~TLocalHttpServer() {
    Stop = true;
    Worker.join();
    for (const int client : Open) ::close(client);
    ::close(Listener);
  }
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  int PortNumber() const { return Port; }
  std::string Url(const std::string& path = "/modules/mod_appdb/appdb_websrv.php") const {
    return "http://127.0.0.1:" + std::to_string(Port) + path;
  }
  // The request targets (path and query) in arrival order.
  std::vector<std::string> Targets() const {
    std::lock_guard lock(Mutex);
    std::vector<std::string> targets;
    for (const std::string& head : Seen) {
      const std::size_t start = head.find(' ') + 1, end = head.find(' ', start);
      targets.push_back(head.substr(start, end - start));
    }
    return targets;
  }
  // The names of the header lines of each request, in order.
  std::vector<std::vector<std::string>> HeaderNames() const {
    std::lock_guard lock(Mutex);
    std::vector<std::vector<std::string>> names;
    for (const std::string& head : Seen) {
      std::vector<std::string>& these = names.emplace_back();
      for (std::size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();
           at = head.find("\r\n", at + 2)) {
        const std::size_t colon = head.find(':', at + 2), next = head.find("\r\n", at + 2);
        if (colon < next) these.push_back(head.substr(at + 2, colon - at - 2));
      }
    }
    return names;
  }
  // A silent server answers the requests it holds, and every later one.
  void Release() { Released = true; }

  // A port on which nothing listens (just released by a socket of ours).
  static int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
  }

 private:
  void Take(int client) {
    const std::string head = ReadHead(client);
    {
      std::lock_guard lock(Mutex);
      Seen.push_back(head);
    }
    if (Silent && !Released)
      Open.push_back(client);
    else
      Answer(client);
  }

  void Serve() {
    while (!Stop) {
      if (Released) {
        for (const int held : Open) Answer(held);
        Open.clear();
      }
      pollfd ready{Listener, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const int client = ::accept(Listener, nullptr, nullptr);
      if (client < 0) continue;
      Take(client);
    }
  }

  void Answer(int client) {
    const std::string reply = "HTTP/1.1 " + std::to_string(Status) + " Reply\r\n" + Headers +
                              "Content-Length: " + std::to_string(Body.size()) +
                              "\r\nConnection: close\r\n\r\n" + Body;
    for (std::size_t sent = 0; sent < reply.size();) {
      const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += n;
    }
    ::close(client);
  }

  std::string ReadHead(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && !Stop) {
      pollfd ready{client, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, n);
    }
    return head;
  }

  int Status;
  std::string Body;
  bool Silent;
  std::string Headers;
  std::atomic<bool> Released{false};
  int Listener = -1;
  int Port = 0;
  std::atomic<bool> Stop{false};
  std::thread Worker;
  std::vector<int> Open;
  mutable std::mutex Mutex;
  std::vector<std::string> Seen;  // the request heads
};

}  // namespace quillon::test
