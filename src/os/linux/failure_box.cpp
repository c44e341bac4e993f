#include "os/linux/failure_box.h"

#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

namespace os {

namespace {

pid_t parent = 0;

// In the child, between fork and whatever it runs: ends with the thread that forked it,
// which is the program's main thread, or at once if that has gone already.
void EndWithParent() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
}

}  // namespace

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

void EndChildrenWithProgram() {
  if (parent != 0) return;
  parent = getpid();
  pthread_atfork(nullptr, nullptr, EndWithParent);
}

void GiveChildrenUtf8() {
  // The locale the environment names, as the box's child will take it.
  const locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  const bool utf8 = named != static_cast<locale_t>(nullptr) && std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
  if (named != static_cast<locale_t>(nullptr)) freelocale(named);
  // LC_ALL outranks every other variable. No other thread runs by now to read the
  // environment as it changes.
  if (!utf8) setenv("LC_ALL", "C.UTF-8", 1);
}

}  // namespace os
