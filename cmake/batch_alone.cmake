# Library sources that compile alone in the sanitized build, outside the
# batches (CMakeLists.txt): each defines a helper or constant in its
# anonymous namespace under a name that another source of its folder uses
# too (AsDict, Round, U16...), calls such a helper by a name a header also
# gives, or includes a header whose names clash with another's (doc_info.h
# and custom_info.h). A new file that meets "redefinition of", "conflicts with" or
# "is ambiguous" in a batches/<target>_<folder>_N.cpp file goes here.
set(quirelle_library_alone
  docengine/images.cpp
  docengine/items.cpp
  docengine/metafile_processor.cpp
  docengine/render_interfaces.cpp
  docs/readers/layout/page_layout_engine.cpp
  docs/readers/layout/table_layout_engine.cpp
  html/css.cpp
  html/html_parse.cpp
  html/styles.cpp
  html/table_blocks.cpp
  html/urls.cpp
  html/viewer.cpp
  pdf/components/custom_document.cpp
  pdf/components/pdf_printer.cpp
  pdf/content/content_stream.cpp
  pdf/content/content_text.cpp
  pdf/content/image_device_images.cpp
  pdf/content/image_device_text.cpp
  pdf/core/catalog_outlines.cpp
  pdf/core/pd_document_pages.cpp
  pdf/core/writer_sign.cpp
  pdf/filters/jbig2/text_region.cpp
  pdf/fonts/pd_cid_font.cpp
  pdf/fonts/programs/type1_glyphs.cpp
  pdf/fonts/programs/type1_handler.cpp
  pdf/interactive/field_appearance.cpp
  pdf/interactive/form_field.cpp
  pdf/interactive/form_fields.cpp
  pdf/pages/appearance_stream.cpp
  pdf/pages/interactive/annot_render.cpp
  pdf/pages/interactive/page_actions.cpp
  pdf/pages/interactive/page_field_writer.cpp
  pdf/pages/interactive/page_form_list.cpp
  pdf/pages/page.cpp
  pdf/pages/page_copy_catalog.cpp
  pdfwriter/common/texts.cpp
  pdfwriter/pdf_annots.cpp
  pdfwriter/pdf_forms.cpp
  pdfwriter/pdf_images.cpp
  pdfwriter/pdf_shapes.cpp
  pdfwriter/pdf_text.cpp
  platform/gdi/emf_play.cpp
  platform/gdi/raster_records.cpp
  platform/graphics/metafile.cpp
  platform/net/update_check.cpp
  platform/raster/emfplus_writer.cpp
  platform/raster/image_shelf.cpp
  richtext/format/formatted_data.cpp
)
