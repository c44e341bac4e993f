#include "os/linux/session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os {

namespace {

// The value of `key` in a D-Bus address's first part ("unix:path=/run/bus,guid=…"), unescaped
// of %XX; "" where it has none.
std::string AddressValue(const std::string& address, const std::string& key) {
  const std::string first = address.substr(0, address.find(';'));
  const std::size_t colon = first.find(':');
  if (colon == std::string::npos) return {};
  std::size_t at = colon + 1;
  while (at < first.size()) {
    const std::size_t end = std::min(first.find(',', at), first.size());
    const std::string pair = first.substr(at, end - at);
    if (pair.rfind(key + "=", 0) == 0) {
      std::string value;
      for (std::size_t i = key.size() + 1; i < pair.size(); ++i) {
        if (pair[i] == '%' && i + 2 < pair.size()) {
          value += char(std::strtol(pair.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        } else {
          value += pair[i];
        }
      }
      return value;
    }
    at = end + 1;
  }
  return {};
}

// Waits until `fd` is ready for `events`, or `deadline` has passed.
bool ReadyBy(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd one{fd, events, 0};
    const int ready = poll(&one, 1, int(left.count()));
    if (ready > 0) return (one.revents & events) != 0;
    if (ready == 0) return false;
  }
}

}  // namespace

bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds wait) {
  const std::string path = AddressValue(address, "path"), abstract = AddressValue(address, "abstract");
  if (address.rfind("unix:", 0) != 0 || (path.empty() && abstract.empty())) return true;
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  const std::string& name = path.empty() ? abstract : path;
  if (name.size() + 1 >= sizeof where.sun_path) return true;  // not ours to judge
  std::memcpy(where.sun_path + (path.empty() ? 1 : 0), name.data(), name.size());
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (path.empty() ? 1 : 0));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool answered = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0 || errno == EINPROGRESS) {
    // The handshake's first step: a NUL, then AUTH with our uid; any line back is an answer.
    char greeting[64];
    const int size = std::snprintf(greeting, sizeof greeting, "%cAUTH EXTERNAL ", '\0');
    std::string hello(greeting, std::size_t(size));
    for (const char digit : std::to_string(getuid())) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", unsigned(digit));
      hello += hex;
    }
    hello += "\r\n";
    if (ReadyBy(fd, POLLOUT, deadline) && send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == ssize_t(hello.size()) &&
        ReadyBy(fd, POLLIN, deadline)) {
      char reply[16];
      answered = recv(fd, reply, sizeof reply, 0) > 0;
    }
  } else {
    answered = true;  // refused or missing: libdbus fails at once, with nothing to wait for
  }
  close(fd);
  return answered;
}

}  // namespace os
