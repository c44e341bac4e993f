#include "forms/program.h"

namespace forms {

void End() { throw EndRequest{}; }

}  // namespace forms
