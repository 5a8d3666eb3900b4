#pragma once
// The product configuration compiled into the program: title, the
// operations offered and the look.
#include <cstdint>
#include <string>

namespace app {

struct ProductConfiguration {
  // Operation sets: bit (tag - 1) stands for the operation page with that tag.
  std::uint32_t ModificationOperationSet = 0;
  std::u16string ProductTitle;
  std::u16string ProductMaker;
  // Patterns such as "*.jpg;", each ending in ";".
  std::u16string SourceFileFilter;
  std::u16string ProductVersion;
  // Host of the maker's web site; empty means no site (and no update check).
  std::u16string WebSiteHost;
  std::u16string UpdatePagePath;
  std::u16string HelpPagePath;
  std::uint32_t ConversionOperationSet = 0;
  bool SingleOperationMode = false;
  bool Windows10Style = false;
  bool HidePrintPage = false;
  bool ModificationPageMode = false;
  std::u16string OperationsCaption;
  // Colours are 0x00BBGGRR.
  std::uint32_t GroupColor = 0;
  std::uint32_t StatusBarColor = 0;
};

// The configuration of this build.
const ProductConfiguration& ShippedConfiguration();

// The program as the files it writes name it: title, a blank and version
// ("Quirelle 4.4").
std::u16string ProducerText(const ProductConfiguration& config);

// "http://www." + host + path; "" when the configuration names no host.
std::u16string SiteAddress(const ProductConfiguration& config, const std::u16string& path);

}  // namespace app
