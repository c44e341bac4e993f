#include "forms/program.h"

namespace platform {

void End() { throw EndRequest{}; }

}  // namespace platform
