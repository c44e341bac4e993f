// What Windows says of a path about to be read, where the C++ library cannot say it: what the
// open handle is (a pipe, a device, a folder) and the form of the path that reaches past the
// old 260-character limit.
#pragma once

#include <filesystem>
#include <string>

namespace os::win32 {

// Why the path is not a file to read as text, by what the system says of the handle it opens
// (under Wine too, where a Unix link to /dev/zero is a character device): "" for a file on a
// disk, or where only opening it to read can tell (a missing file).
std::string NotAFile(const std::filesystem::path& path);

// The path as the system's calls take it past MAX_PATH: "\\?\C:\..." or "\\?\UNC\server\...",
// for a path whose absolute form is long (a short relative one in a deep working folder
// too); any other path as it is. (A manifest's longPathAware does the
// same only where the system's long-path setting is on too.)
std::filesystem::path LongPathForm(const std::filesystem::path& path);

// What the system says of error `code` (a GetLastError()), in the user's language, without
// its closing full stop; "" where it has nothing to say.
std::string SystemText(unsigned long code);

// Why the last call failed, as the system says it: SystemText of GetLastError(), or the C
// library's reason where the system has no error to give.
std::string LastSystemReason();

// Standard output as bytes, not text whose line ends the C library would widen.
void BinaryStdout();

}  // namespace os::win32
