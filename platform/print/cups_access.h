#pragma once
// Internal to the print library: the CUPS connection and the file printer switch.
typedef struct _http_s http_t;

namespace print {

// The folder of QUIRELLE_PRINT_TO_DIR, or null when jobs go to CUPS.
const char* PrintToDir();

// A connection to the CUPS server; Http() is null when there is none.
class CupsConnection {
 public:
  CupsConnection();
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;
  http_t* Http() const { return http_; }

 private:
  http_t* http_;
};

}  // namespace print
