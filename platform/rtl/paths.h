#pragma once
// File names and folders. Paths are UTF-16 with "/" as the delimiter; they
// become UTF-8 only where the file system is touched.
#include <string>
#include <string_view>

namespace rtl {

// The folder of the running executable, with a trailing "/".
std::u16string ProgramFolder();
// $TMPDIR, or /tmp when it is unset or empty, with a trailing "/".
std::u16string TempFolder();

// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(std::u16string_view path);

// Deletes the folder with everything in it, going on past entries that cannot
// be removed. Symbolic links are removed, never followed. True only when the
// folder is gone. Refuses (false, nothing deleted) an empty path, "/", the
// user's home folder and any folder above it, and a path that is no folder.
bool DeleteFolderTree(std::u16string_view path);

// FileExists is false for folders.
bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);

// "/a/b.c/d.txt": name "d.txt", path "/a/b.c/", dir "/a/b.c", ext ".txt".
std::u16string ExtractFileName(std::u16string_view path);
std::u16string ExtractFilePath(std::u16string_view path);
std::u16string ExtractFileDir(std::u16string_view path);
// The extension with its dot, "" when the name has no dot.
std::u16string ExtractFileExt(std::u16string_view path);
// ext includes its dot; an empty ext removes the extension.
std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view ext);
// Adds "/" unless the path already ends with one; "" stays "".
std::u16string IncludeTrailingPathDelimiter(std::u16string_view path);

}  // namespace rtl
