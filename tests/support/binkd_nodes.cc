#include "support/binkd_nodes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "support/test_support.h"

namespace kavel::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A TCP port of 127.0.0.1 that nothing listens on now, as the kernel picks one.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// Whether something listens on the TCP port, on any local address (read from the kernel's
// tables, so that no connection is made to the listener).
bool listening(int port) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const std::string rows = readBytes(table);
    for (size_t at = rows.find('\n'); at != std::string::npos; at = rows.find('\n', at + 1)) {
      // "sl: local-address:port remote-address:port state ...": state 0A is LISTEN.
      unsigned local = 0, state = 0;
      if (std::sscanf(rows.c_str() + at + 1, "%*u: %*[0-9A-Fa-f]:%x %*s %x", &local, &state) == 2 &&
          local == static_cast<unsigned>(port) && state == 0x0A)
        return true;
    }
  }
  return false;
}

// A binkd run in a process group of its own, its output going to a file; killed with its
// group when it goes out of scope unless it has ended.
struct Binkd {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  Binkd(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = ::open("/dev/null", O_RDONLY);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      if (null >= 0) ::dup2(null, 0);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    if (pid > 0) ::setpgid(pid, pid);  // as the child does, whichever runs first
    if (pid < 0) {
      ended = true;  // never started: an end that is not a good one
      status = -1;
    }
  }
  ~Binkd() { stop(); }
  Binkd(const Binkd&) = delete;
  Binkd& operator=(const Binkd&) = delete;

  bool poll() {
    if (pid <= 0 || ended) return ended;
    if (::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended;
  }
  bool waitUntil(Clock::time_point deadline) {
    while (!poll() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ended;
  }
  // SIGTERM to the whole group, SIGKILL when it has not ended a few seconds later; whatever
  // the group forked goes with it.
  void stop() {
    if (pid <= 0) return;
    if (!poll()) {
      ::kill(-pid, SIGTERM);
      if (!waitUntil(Clock::now() + std::chrono::seconds(5))) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ended = true;
      }
    }
    ::kill(-pid, SIGKILL);  // any session process of the group still there
    pid = -1;
  }
  bool endedWell() const {
    return ended && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string howItEnded() const {
    if (status == -1) return "could not be started";
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with exit code " + std::to_string(WEXITSTATUS(status));
  }
};

std::string zoneOf(const std::string& address) { return address.substr(0, address.find(':')); }

std::string config(const BinkdNode& self, const std::string& work, const std::string& name,
                   const std::string& extra) {
  return "domain fidonet " + self.outbound + " " + zoneOf(self.address) + "\n" +
         "address " + self.address + "@fidonet\n"
         "sysname \"KAVEL test " + name + "\"\nsysop \"Test\"\nlocation \"Test\"\n"
         "nodeinfo 115200,TCP,BINKP\n"
         "log " + work + "/" + name + ".log\nloglevel 6\nconlog 0\n"
         "inbound " + self.inbound + "\ninbound-nonsecure " + self.inbound + "\n"
         "temp-inbound " + work + "/" + name + "-partial\n"
         "call-delay 1\nrescan-delay 1\ntry 1\nhold 1\n" + extra;
}

// binkd as it can be run: from the PATH, or where Debian puts it (/usr/sbin is not on every
// user's PATH); empty when it is not installed.
std::string binkdProgram() {
  if (std::system("command -v binkd >/dev/null 2>&1") == 0) return "binkd";
  return ::access("/usr/sbin/binkd", X_OK) == 0 ? "/usr/sbin/binkd" : "";
}

}  // namespace

bool binkdInstalled() { return !binkdProgram().empty(); }

BinkdSession binkdSend(const BinkdNode& from, const BinkdNode& to, int limitSeconds) {
  BinkdSession out;
  TempDir work("kavel-binkd");
  const std::string w = work.dir();
  makeDir(w + "/from-partial");
  makeDir(w + "/to-partial");
  const std::string program = binkdProgram();
  const std::set<std::string> before = dirNames(to.inbound);
  const auto logs = [&] {
    return "--- binkd log of " + from.address + " (polling)\n" + readBytes(w + "/from.log") +
           readBytes(w + "/from.out") + "--- binkd log of " + to.address + " (server)\n" +
           readBytes(w + "/to.log") + readBytes(w + "/to.out");
  };
  const int port = freePort();
  if (program.empty() || port <= 0) {
    out.failure = program.empty() ? "binkd is not installed" : "no free TCP port on 127.0.0.1";
    return out;
  }
  writeBytes(w + "/to.cfg", config(to, w, "to", "listen 127.0.0.1:" + std::to_string(port) + "\n"));
  writeBytes(w + "/from.cfg",
             config(from, w, "from",
                    "node " + to.address + "@fidonet 127.0.0.1:" + std::to_string(port) + " -\n"));

  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limitSeconds);
  Binkd server({program, "-s", w + "/to.cfg"}, w + "/to.out");
  while (!listening(port) && !server.poll() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!listening(port)) {
    server.stop();
    out.logs = logs();
    out.failure = "binkd of " + to.address + " did not listen on 127.0.0.1:" +
                  std::to_string(port) + "\n" + out.logs;
    return out;
  }
  {
    Binkd client({program, "-p", "-P", to.address, w + "/from.cfg"}, w + "/from.out");
    const bool ended = client.waitUntil(deadline);
    client.stop();
    server.stop();
    out.logs = logs();
    if (!ended)
      out.failure = "the poll of " + to.address + " had not ended after " +
                    std::to_string(limitSeconds) + " s\n";
    else if (!client.endedWell())
      out.failure = "the poll of " + to.address + " failed: binkd " + client.howItEnded() + "\n";
    out.ok = out.failure.empty();
    if (!out.ok) out.failure += out.logs;
  }
  for (const std::string& name : dirNames(to.inbound))
    if (before.count(name) == 0) out.arrived.push_back(name);
  return out;
}

}  // namespace kavel::testing
