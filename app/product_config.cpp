#include "app/product_config.h"

namespace app {

const ProductConfiguration& ShippedConfiguration() {
  static const ProductConfiguration config{
      0xDF80,
      u"Quirelle",
      u"Tarnwick",
      u"*.jpg;*.jpeg;*.bmp;*.png;*.wmf;*.emf;",
      u"4.4",
      // The reserved .example domain: the program never reaches a real site.
      u"tarnwick.example",
      u"/download/version-quirelle.html",
      u"/knowledgebase/images_to_pdf.htm",
      2,
      true,
      true,
      false,
      true,
      u"Tools",
      0xF7EFE8,
      0xF7F6F5,
  };
  return config;
}

std::u16string ProducerText(const ProductConfiguration& config) {
  return config.ProductTitle + u" " + config.ProductVersion;
}

std::u16string SiteAddress(const ProductConfiguration& config, const std::u16string& path) {
  if (config.WebSiteHost.empty()) return {};
  return u"http://www." + config.WebSiteHost + path;
}

}  // namespace app
