/*
 * Helpers for Windows paths, error texts and standard output. NotAFile opens a path by way of
 * LongPathForm and names what it found, while LastSystemReason words the calling thread's last
 * error through SystemText. That error is overwritten by later calls, so it must be asked for
 * straight after the failure.
 */
#include "os/win32/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/win32/wide.h"

namespace os::win32 {

std::filesystem::path LongPathForm(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  if (text.rfind(L"\\\\?\\", 0) == 0) return path;
  // A relative path is as long as the working folder makes it.
  std::filesystem::path absolute = path;
  if (!path.is_absolute() && text.rfind(L"\\\\", 0) != 0) {
    std::error_code error;
    absolute = std::filesystem::absolute(path, error);
    if (error) return path;
  }
  // MAX_PATH is 260, so forms under 248 units pass unchanged. 248 is where the system's limit for
  // folders begins, which leaves room for an 8.3 name.
  if (absolute.native().size() < MAX_PATH - 12) return path;
  // Slashes become backslashes here because the system does not convert them in a prefixed path.
  std::wstring whole = absolute.make_preferred().native();
  if (whole.size() >= 3 && whole[1] == L':' && whole[2] == L'\\') return L"\\\\?\\" + whole;
  // The two leading backslashes give way to the prefix: \\server\share becomes
  // \\?\UNC\server\share.
  if (whole.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + whole.substr(2);
  return path;  // relative, or a drive's current folder: the system resolves it as it is
}

std::string NotAFile(const std::filesystem::path& path) {
  // Attributes only: opening a pipe or a device this way does not wait for its other end.
  HANDLE file = CreateFileW(LongPathForm(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string cause;
  switch (GetFileType(file)) {
    // A folder's handle reports the disk type too, so its attributes must tell it from a file.
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(file, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        cause = "cannot open the file for reading: it is a folder";
      }
      break;
    }
    case FILE_TYPE_CHAR:
      cause = "cannot read the file: it is a character device, not a file";
      break;
    case FILE_TYPE_PIPE:
      cause = "cannot read the file: it is a pipe or a socket, not a file";
      break;
    default:
      cause = "cannot read the file: it is not a regular file";
      break;
  }
  CloseHandle(file);
  return cause;
}

std::string SystemText(unsigned long code) {
  wchar_t* text = nullptr;
  if (code == 0 ||
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) == 0) {
    return "";
  }
  std::wstring message(text);
  // FormatMessageW allocated the text, so it is freed here, once copied.
  LocalFree(text);
  // "Access is denied." with its line end becomes "Access is denied", ready to stand inside a
  // longer message.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  return Narrow(message);
}

std::string LastSystemReason() {
  // Kept first, as the calls below may change errno.
  const int c_error = errno;
  const std::string text = SystemText(GetLastError());
  return text.empty() ? std::strerror(c_error) : text;
}

void BinaryStdout() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace os::win32
