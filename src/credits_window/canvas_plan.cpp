#include "credits_window/canvas_plan.h"

#include <sstream>

namespace credits_window {

std::string Number(double value) {
  std::ostringstream text;
  text.precision(12);
  text << value;
  return text.str();
}

}  // namespace credits_window
