// Whether the desktop's session bus answers, asked with a deadline. A bus whose daemon is
// stopped (SIGSTOP, a debugger) still accepts connections, and libdbus then waits for its
// greeting with no end: SDL's start and the question whether a screen reader listens would
// wait with it, and no window would show.
#pragma once

#include <chrono>
#include <string>

namespace os {

// Whether the bus at `address` (a unix:path= or unix:abstract= address; others are taken as
// answering) greets a client within `wait`: it answers the first step of D-Bus's handshake.
bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds wait);

}  // namespace os
