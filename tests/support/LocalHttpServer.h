#pragma once
// A one-thread HTTP server on 127.0.0.1 with a free port, for the network
// tests. It answers every request with the same status and body (or never
// answers, to test time limits) and remembers the request targets it saw.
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
  // silent: accept connections and read the requests but never answer.
  TLocalHttpServer(int status, std::string body, bool silent = false)
      : Status(status), Body(std::move(body)), Silent(silent) {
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
    return Seen;
  }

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
  void Serve() {
    while (!Stop) {
      pollfd ready{Listener, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const int client = ::accept(Listener, nullptr, nullptr);
      if (client < 0) continue;
      const std::string head = ReadHead(client);
      {
        std::lock_guard lock(Mutex);
        const std::size_t start = head.find(' ') + 1, end = head.find(' ', start);
        Seen.push_back(head.substr(start, end - start));
      }
      if (Silent) {
        Open.push_back(client);
        continue;
      }
      const std::string reply = "HTTP/1.1 " + std::to_string(Status) +
                                " Reply\r\nContent-Length: " + std::to_string(Body.size()) +
                                "\r\nConnection: close\r\n\r\n" + Body;
      for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += n;
      }
      ::close(client);
    }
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
  int Listener = -1;
  int Port = 0;
  std::atomic<bool> Stop{false};
  std::thread Worker;
  std::vector<int> Open;
  mutable std::mutex Mutex;
  std::vector<std::string> Seen;
};

}  // namespace quillon::test
