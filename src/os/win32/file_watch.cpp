/*
 * Watches one file for saves by reading its folder's changes with overlapped ReadDirectoryChangesW
 * calls. Make opens the folder and two events, arms the first read and starts a thread on Run. Run
 * waits for a read to finish or for the stop event, looks for the file's name among the changes,
 * arms the next read and then calls the callback. The system writes into the shared buffer and
 * OVERLAPPED while a read is pending, so both must stay in place until it has finished or been
 * cancelled.
 */
#include "os/file_watch.h"

#include <windows.h>

#include <cwctype>
#include <string>
#include <thread>

#include "os/win32/files.h"

namespace os {

namespace {

// Ignores case, as Windows file names ordinarily do: "Notes.TXT" matches "notes.txt". Units are
// compared one by one, so the lengths must agree first.
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace

struct FileWatch::Watching {
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE changed = nullptr;  // the read's event
  HANDLE stop = nullptr;     // ends the thread
  std::wstring name;
  std::function<void()> saved;
  std::thread thread;

  OVERLAPPED overlapped{};
  alignas(DWORD) unsigned char buffer[16384];

  // Asks for the next changes. The system records changes only from the first ask on: the
  // first is made before Make returns, so that a save right after it is seen.
  bool Arm() {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = changed;
    // A manual-reset event: the wait in Run does not clear it.
    ResetEvent(changed);
    // Written (its size or time), or named: made, or renamed over it.
    return ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE,
                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE,
                                 nullptr, &overlapped, nullptr) != FALSE;
  }

  void Run() {
    for (;;) {
      const HANDLE waited[2] = {changed, stop};
      // When both are signalled the lower index wins, so a finished read is handled before the
      // stop is seen.
      if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(folder, &overlapped);
        DWORD ignored = 0;
        // Waits until the cancelled read has really ended; until then the system may still write
        // to memory that the destructor is about to free.
        GetOverlappedResult(folder, &overlapped, &ignored, TRUE);
        return;
      }
      DWORD got = 0;
      if (!GetOverlappedResult(folder, &overlapped, &got, FALSE)) return;
      bool ours = got == 0;  // the system's buffer overflowed: anything may have changed
      for (DWORD at = 0; at < got;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
        // The length is in bytes and the name has no closing NUL: 18 bytes make the 9 units of
        // "notes.txt".
        const std::wstring_view changed_name(info->FileName, info->FileNameLength / sizeof(wchar_t));
        // A file removed or renamed away has no new contents to report. When "a.tmp" is renamed
        // over "notes.txt", the new-name entry is the one that matches.
        if (info->Action != FILE_ACTION_REMOVED && info->Action != FILE_ACTION_RENAMED_OLD_NAME &&
            SameName(changed_name, name)) {
          ours = true;
        }
        // The offset counts from this entry, not from the buffer's start, and 0 marks the last.
        if (info->NextEntryOffset == 0) break;
        at += info->NextEntryOffset;
      }
      // Only after the entries are parsed, as the new read reuses the buffer, and before saved, so
      // that a read is pending while the callback runs.
      if (!Arm()) return;
      if (ours) saved();
    }
  }

  ~Watching() {
    if (thread.joinable()) {
      SetEvent(stop);
      // Joined before the handles close, since Run waits on them. As saved runs on that thread, it
      // must not destroy the watch.
      thread.join();
    }
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    if (changed != nullptr) CloseHandle(changed);
    if (stop != nullptr) CloseHandle(stop);
  }
};

std::unique_ptr<FileWatch> FileWatch::Make(const std::filesystem::path& file, std::function<void()> saved) {
  auto watching = std::make_unique<Watching>();
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
  if (error) return nullptr;
  // Backup semantics are what let a folder be opened, and overlapped reads let the thread wait for
  // the stop as well. The sharing flags leave others free to write, rename and delete.
  watching->folder = CreateFileW(win32::LongPathForm(folder).c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  watching->changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  watching->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (watching->folder == INVALID_HANDLE_VALUE || watching->changed == nullptr || watching->stop == nullptr) {
    return nullptr;
  }
  watching->name = file.filename().wstring();
  watching->saved = std::move(saved);
  if (!watching->Arm()) return nullptr;
  Watching* running = watching.get();
  watching->thread = std::thread([running] { running->Run(); });
  return std::unique_ptr<FileWatch>(new FileWatch(std::move(watching)));
}

FileWatch::FileWatch(std::unique_ptr<Watching> watching) : watching_(std::move(watching)) {}

FileWatch::~FileWatch() = default;

}  // namespace os
