#pragma once
// Internal to the shaping library: HarfBuzz, opened on the first shaping or
// script question rather than when the program starts; it brings GLib,
// Graphite and PCRE, bound at load time by every start otherwise.
#include <hb.h>

namespace shaping {

#define QUIRELLE_HB_FUNCTIONS(X)                                                                           \
  X(hb_blob_create) X(hb_blob_destroy) X(hb_buffer_add_utf16) X(hb_buffer_allocation_successful)         \
  X(hb_buffer_create) X(hb_buffer_destroy) X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) \
  X(hb_buffer_guess_segment_properties) X(hb_buffer_set_direction) X(hb_buffer_set_script)               \
  X(hb_face_create) X(hb_face_destroy) X(hb_feature_from_string) X(hb_font_create) X(hb_font_destroy)    \
  X(hb_font_make_immutable) X(hb_font_set_scale) X(hb_shape) X(hb_unicode_funcs_get_default)             \
  X(hb_unicode_general_category) X(hb_unicode_script)

struct HarfBuzzLibrary {
#define QUIRELLE_HB_FIELD(name) decltype(&::name) name = nullptr;
  QUIRELLE_HB_FUNCTIONS(QUIRELLE_HB_FIELD)
#undef QUIRELLE_HB_FIELD
};

// The library's functions, loaded on the first call; throws rtl::Exception
// when HarfBuzz or one of its functions cannot be found.
const HarfBuzzLibrary& Hb();

}  // namespace shaping
