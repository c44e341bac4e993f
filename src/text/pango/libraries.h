// The text libraries (Pango, cairo, HarfBuzz, FreeType, fontconfig, FriBidi, GLib), reached
// through a table of their functions that is filled when a font is first asked for, rather
// than by the program's own links. Loading them and their twenty-odd dependencies is a
// third of what starting takes; loaded here, that happens on whichever thread first needs a
// font, which at start is the one that loads the form while the display opens.
//
// Every function text/pango/ calls is listed once below; a call is Lib().name(...).
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangoft2.h>

namespace text::pango_libraries {

#define CREDITS_TEXT_FUNCTIONS(X)             \
  X(FT_Done_Face)                             \
  X(FT_Init_FreeType)                         \
  X(FT_MulFix)                                \
  X(FT_New_Face)                              \
  X(FT_Select_Size)                           \
  X(FT_Set_Char_Size)                         \
  X(FcConfigSubstitute)                       \
  X(FcDefaultSubstitute)                      \
  X(FcFontMatch)                              \
  X(FcInit)                                   \
  X(FcPatternAddInteger)                      \
  X(FcPatternAddString)                       \
  X(FcPatternCreate)                          \
  X(FcPatternDestroy)                         \
  X(FcPatternGetInteger)                      \
  X(FcPatternGetString)                       \
  X(cairo_create)                             \
  X(cairo_destroy)                            \
  X(cairo_font_options_create)                \
  X(cairo_font_options_destroy)               \
  X(cairo_font_options_set_antialias)         \
  X(cairo_font_options_set_hint_metrics)      \
  X(cairo_image_surface_create)               \
  X(cairo_image_surface_get_data)             \
  X(cairo_image_surface_get_stride)           \
  X(cairo_move_to)                            \
  X(cairo_set_source_rgb)                     \
  X(cairo_surface_destroy)                    \
  X(cairo_surface_flush)                      \
  X(fribidi_get_bidi_type)                    \
  X(g_object_ref)                             \
  X(g_object_unref)                           \
  X(g_unichar_combining_class)                \
  X(g_unichar_ismark)                         \
  X(hb_font_get_face)                         \
  X(hb_ot_color_has_layers)                   \
  X(hb_ot_color_has_png)                      \
  X(hb_ot_color_has_svg)                      \
  X(pango_font_describe)                      \
  X(pango_font_description_get_family)        \
  X(pango_cairo_context_set_font_options)     \
  X(pango_cairo_font_map_new_for_font_type)   \
  X(pango_cairo_show_glyph_string)            \
  X(pango_cairo_show_layout)                  \
  X(pango_context_set_base_dir)               \
  X(pango_font_description_free)              \
  X(pango_font_description_new)               \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family)        \
  X(pango_font_description_set_style)         \
  X(pango_font_description_set_weight)        \
  X(pango_font_get_hb_font)                   \
  X(pango_font_map_create_context)            \
  X(pango_ft2_font_map_new)                   \
  X(pango_ft2_render_layout)                  \
  X(pango_ft2_render_transformed)             \
  X(pango_glyph_string_copy)                  \
  X(pango_glyph_string_extents)               \
  X(pango_glyph_string_free)                  \
  X(pango_layout_get_baseline)                \
  X(pango_layout_get_extents)                 \
  X(pango_layout_get_iter)                    \
  X(pango_layout_get_pixel_extents)           \
  X(pango_layout_get_unknown_glyphs_count)    \
  X(pango_layout_iter_free)                   \
  X(pango_layout_iter_get_run)                \
  X(pango_layout_iter_get_run_extents)        \
  X(pango_layout_iter_get_run_readonly)       \
  X(pango_layout_iter_next_run)               \
  X(pango_layout_new)                         \
  X(pango_layout_set_auto_dir)                \
  X(pango_layout_set_font_description)        \
  X(pango_layout_set_text)                    \
  /* end */

struct Functions {
#define CREDITS_TEXT_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  CREDITS_TEXT_FUNCTIONS(CREDITS_TEXT_FUNCTION_POINTER)
#undef CREDITS_TEXT_FUNCTION_POINTER
};

// The functions, the libraries loaded on the first call (from any thread, once). Throws
// Failure, naming the library, where one cannot be loaded or lacks a function.
const Functions& Lib();

// Loads fontconfig alone and has it read its configuration and its list of faces, the
// longest part of the libraries' start: while it does, another thread can load the rest
// (Lib), which needs the loader's lock that fontconfig's reading does not. Throws as Lib.
void ReadFontconfig();

}  // namespace text::pango_libraries
