#pragma once
// Folders of the user's session: the documents folder and the optional
// Ghostscript beside the program. The temporary folder is rtl::TempFolder.
#include <string>

namespace sys {

enum class SpecialFolderId { Documents };

// The folder, created when missing; "" when it cannot be had. Documents is
// $XDG_DOCUMENTS_DIR when set, else the entry of user-dirs.dirs, else
// $HOME/Documents. No trailing "/".
std::u16string SpecialFolder(SpecialFolderId id);

// folder + "gs" when that is an executable file, else "". The folder is
// given with or without its trailing "/".
std::u16string GhostscriptProgram(const std::u16string& programFolder);

}  // namespace sys
