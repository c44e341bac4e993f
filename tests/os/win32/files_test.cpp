#include "os/win32/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/failure.h"
#include "io/text_file.h"
#include "support.h"

namespace os::win32 {
namespace {

// A relative name that is short on its own but long once the working folder is before it
// takes the long form too, as an absolute one does; a short path stays as it is.
TEST(Win32Files, LongPathFormGoesByThePathsAbsoluteLength) {
  const std::wstring folder = std::filesystem::current_path().make_preferred().native();
  const std::wstring name(std::size_t(std::max<std::ptrdiff_t>(1, MAX_PATH - std::ptrdiff_t(folder.size()))), L'a');
  ASSERT_LT(name.size(), std::size_t(MAX_PATH - 12));
  EXPECT_EQ(LongPathForm(name).native(), L"\\\\?\\" + folder + L"\\" + name);
  EXPECT_EQ(LongPathForm(L"about.txt").native(), L"about.txt");
  const std::wstring deep = L"C:\\" + std::wstring(300, L'b');
  EXPECT_EQ(LongPathForm(deep).native(), L"\\\\?\\" + deep);
  EXPECT_EQ(LongPathForm(L"\\\\server\\share\\" + std::wstring(300, L'c')).native(),
            L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'c'));
}

// A file another program holds open without sharing it: the system's own reason, as
// FormatMessage words it in the user's language, not the C library's "Permission denied".
TEST(Win32Files, AFileHeldOpenIsReportedInTheSystemsWords) {
  testing_support::ScratchFolder folder;
  const std::filesystem::path path = folder.Write("held.txt", "1\nAda\n");
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    io::TextFile file(path);
    ADD_FAILURE() << "a file held open without sharing was opened";
  } catch (const base::Failure& failure) {
    const std::string said = SystemText(ERROR_SHARING_VIOLATION);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(std::string(failure.what()).find(said), std::string::npos) << failure.what();
  }
  CloseHandle(held);
}

}  // namespace
}  // namespace os::win32
