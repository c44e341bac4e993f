/*
 * Sets up a form from its layout and screen.
 */
#include "forms/form.h"

namespace forms {

// The full-screen wish starts as the screen is, else a form rebuilt to fill the monitor would ask
// to leave it.
Form::Form(const FormLayout& layout, std::filesystem::path app_path, const Screen& screen)
    : Surface(layout.client_width, layout.client_height, layout.back_colour, layout.font, screen),
      layout_(layout),
      app_path_(std::move(app_path)),
      wants_full_screen_(screen.Filled().has_value()) {
  SetForeColor(layout.fore_colour);
}

}  // namespace forms
