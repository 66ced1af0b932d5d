/*
 * Starts a Python SMTP server for the life of one object and lets a test look at what it received.
 * The constructor prepares the folder and certificate, then Start forks the script and blocks
 * until it reports its port, so a constructed object can be connected to at once. The port comes
 * back through a pipe, while logins and mails come back as files in the store folder. The
 * destructor stops the child and waits for it.
 */
#pragma once
// The local SMTP server of tests/net/smtp_server.py as a child process: a
// certificate for 127.0.0.1 made at start, STARTTLS required, a login
// checked, every AUTH command and mail stored in a folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace quillon::test {

// A full path is needed because execv does not search PATH.
inline constexpr const char* SystemPython = "/usr/bin/python3";

// Runs a program to its end with its output thrown away; true on exit code 0.
inline bool RunQuietly(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // execv wants a null-terminated array of mutable pointers; they point into argv's strings,
    // which stay alive until the call.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  // The check on pid comes first, since waitpid with -1 would wait for any child. A program that
  // could not be started exits with 127 and so gives false.
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool SmtpServerAvailable() {
  return RunQuietly({SystemPython, "-c", "import aiosmtpd.smtp"}) &&
         std::filesystem::exists("/usr/bin/openssl");
}

class TLocalSmtpServer {
 public:
  // withTls false: a server that offers no STARTTLS but AUTH in the clear.
  TLocalSmtpServer(const std::string& script, bool withTls, const std::string& user = "user",
                   const std::string& password = "pass") {
    std::filesystem::create_directory(Folder.File("store"));
    // The -u switch turns off Python's output buffering, so the port line reaches the pipe as soon
    // as it is printed.
    std::vector<std::string> argv = {SystemPython, "-u", script,       "--store", Folder.File("store"),
                                     "--user",     user, "--password", password};
    if (withTls) {
      // The address is listed as an IP in subjectAltName because clients match a numeric host
      // against that entry.
      if (!RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                       Folder.File("key.pem"), "-out", CertFile()}))
        throw std::runtime_error("local SMTP server: openssl could not make a certificate");
      argv.insert(argv.end(), {"--cert", CertFile(), "--key", Folder.File("key.pem")});
    }
    Start(argv);
  }
  ~TLocalSmtpServer() {
    // Without this check kill would get -1 and signal every process it may reach.
    if (Pid > 0) {
      ::kill(Pid, SIGTERM);
      int status = 0;
      ::waitpid(Pid, &status, 0);
    }
    if (Output >= 0) ::close(Output);
  }
  // A copy would stop the same child and close the same descriptor twice.
  TLocalSmtpServer(const TLocalSmtpServer&) = delete;
  TLocalSmtpServer& operator=(const TLocalSmtpServer&) = delete;

  int Port() const { return PortNumber; }
  std::string CertFile() const { return Folder.File("cert.pem"); }
  // A stored file ("mail-1.txt", "auth-1.txt"); empty when it does not exist.
  std::string Stored(const std::string& name) const { return ReadBytes(Folder.File("store/" + name)); }
  // The order is that of the directory iterator, which is unspecified.
  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder.File("store")))
      names.push_back(entry.path().filename());
    return names;
  }

 private:
  void Start(const std::vector<std::string>& argv) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("local SMTP server: no pipe");
    Pid = ::fork();
    if (Pid == 0) {
      ::dup2(pipeEnds[1], 1);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    Output = pipeEnds[0];
    std::string line;
    // Up to 200 polls of 50 ms give the script about ten seconds. The line may arrive in pieces,
    // and a read of 0 means that the child has closed its output.
    for (int waited = 0; line.find('\n') == std::string::npos && waited < 200; ++waited) {
      pollfd ready{Output, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(Output, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, n);
    }
    if (line.rfind("port ", 0) != 0) {
      ::kill(Pid, SIGTERM);
      ::waitpid(Pid, nullptr, 0);
      ::close(Output);
      // The destructor does not run when the constructor throws, so the child and the pipe are
      // cleaned up just above.
      throw std::runtime_error("local SMTP server did not start: " + line);
    }
    // From "port 2525" and a line feed, substr(5) leaves the number, and stoi stops at the line
    // feed.
    PortNumber = std::stoi(line.substr(5));
  }

  TTempFolder Folder;
  pid_t Pid = -1;
  int Output = -1;
  int PortNumber = 0;
};

}  // namespace quillon::test
