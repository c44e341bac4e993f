/*
 * Words canvas heights for reports; the stream's default notation drops trailing zeros, so 1200.0
 * reads 1200.
 */
#include "credits_window/canvas_plan.h"

#include <sstream>

namespace credits_window {

std::string Number(double value) {
  std::ostringstream text;
  text.precision(12);
  text << value;
  return text.str();
}

std::string CanvasPlan::TooTallWords(double height) const {
  return Number(height) + " pixels high, more than the " + Number(max_height_) + " it can take";
}

}  // namespace credits_window
