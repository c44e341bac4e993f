// credits.com, the console companion of the window program credits.exe, as other window
// programs with a command line have one. An interactive cmd waits only for console
// programs, and its PATHEXT takes .COM before .EXE: so `credits --check FILE` typed at a
// prompt comes here, and the prompt comes back after the report, with %ERRORLEVEL% the
// report's status. This starts credits.exe beside it with the same arguments and this
// console's handles, waits for it, and exits with its status. The reports are UTF-8: the
// console's output code page is set to it meanwhile and given back as it was.
#include <windows.h>

#include <string>

namespace {

// The program file beside this one, credits.exe.
std::wstring WindowProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) return L"credits.exe";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t dot = path.find_last_of(L'.');
  return (dot == std::wstring::npos ? path : path.substr(0, dot)) + L".exe";
}

// This process's command line past its own name, as the system handed it over.
std::wstring Arguments() {
  const wchar_t* line = GetCommandLineW();
  bool quoted = false;
  for (; *line != L'\0'; ++line) {
    if (*line == L'"') quoted = !quoted;
    if (!quoted && (*line == L' ' || *line == L'\t')) break;
  }
  return line;
}

// On the console, or as UTF-8 where standard error is a file or a pipe, which a console's
// own call cannot write to.
void Say(const wchar_t* what) {
  DWORD written = 0;
  const std::wstring line = std::wstring(L"credits: ") + what + L"\r\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (WriteConsoleW(error, line.c_str(), DWORD(line.size()), &written, nullptr) != 0) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(std::size_t(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), size, nullptr, nullptr);
  WriteFile(error, utf8.data(), DWORD(utf8.size()), &written, nullptr);
}

// A job that ends every process in it once its last handle closes, as this program's does
// when it ends, however it ends: credits.exe never outlives its companion.
HANDLE JobEndingWithThis() {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

}  // namespace

int wmain() {
  const UINT code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  const std::wstring program = WindowProgram();
  std::wstring command = L"\"" + program + L"\"" + Arguments();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // As a shell answers a command it cannot start: not a usage error's 2, nor --check's 1.
  DWORD status = 127;
  const HANDLE job = JobEndingWithThis();
  if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                     &startup, &process) == 0) {
    Say(L"cannot start credits.exe beside this program");
  } else {
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    // Ctrl+C reaches both; the window program ends itself on it, and its status is the answer.
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (code_page != 0) SetConsoleOutputCP(code_page);
  return int(status);
}
