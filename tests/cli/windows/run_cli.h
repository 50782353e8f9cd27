#pragma once
// Runs the built rescase-cli.exe as a Windows program runs another: by its
// command line, through CreateProcessW, its standard output and error
// redirected to pipes.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_output.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {

// One argument as the C runtime's parsing of a command line gives it back.
inline std::wstring quotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    for (; i < argument.size() && argument[i] == L'\\'; ++i) ++backslashes;
    if (i == argument.size()) {
      quoted.append(2 * backslashes, L'\\');  // doubled before the closing quote
      break;
    }
    quoted.append(argument[i] == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += argument[i];
  }
  return quoted + L'"';
}

inline std::string readToEnd(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

struct ChildSetup {
  // Files that take the child's standard output or error in place of a pipe
  // (under Wine Z:\dev\full, say), when not empty; the run's text of that
  // stream stays empty.
  std::wstring outFile{}, errFile{};
  // When set, the child shares a console with this program and gets Ctrl+C
  // once that many bytes of its standard output were read. Its pipe holds
  // a page: a child whose output is larger by more than its block and that
  // page cannot end before Ctrl+C comes.
  std::optional<std::size_t> ctrlCAfterOutput{};
};

inline BOOL WINAPI ignoreControlEvent(DWORD) { return TRUE; }

// This program on a console of its own, which it shares with the children
// it starts without one of theirs, and deaf to the Ctrl+C it sends them.
inline void shareAConsole() {
  static const bool shared = [] {
    ::FreeConsole();
    return ::AllocConsole() && ::SetConsoleCtrlHandler(ignoreControlEvent, TRUE);
  }();
  if (!shared) throw std::runtime_error("no console to share: " + std::to_string(::GetLastError()));
}

inline HANDLE openForChild(const std::wstring& file, SECURITY_ATTRIBUTES& inheritable) {
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the child's output file");
  return handle;
}

// The folder that the children of this test process write their journals
// to (as %LOCALAPPDATA%\\rescase), never the user's own: set in this
// process's environment, which the children inherit.
inline const std::filesystem::path& journalStateFolder() {
  static const struct StateFolder {
    TempFolder folder;
    StateFolder() {
      if (!::SetEnvironmentVariableW(L"LOCALAPPDATA", folder.path().wstring().c_str()))
        throw std::runtime_error("SetEnvironmentVariableW failed");
    }
  } state;
  return state.folder.path();
}

inline CliRun runCli(const std::vector<std::wstring>& arguments, const ChildSetup& setup = {}) {
  journalStateFolder();
  // A Unix path when cross-built; the full path makes it a drive path.
  const std::wstring program = std::filesystem::absolute(RESCASE_CLI).make_preferred().wstring();
  std::wstring commandLine = quotedArgument(program);
  for (const std::wstring& argument : arguments) commandLine += L' ' + quotedArgument(argument);
  if (setup.ctrlCAfterOutput) shareAConsole();

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!::CreatePipe(&outRead, &outWrite, &inheritable, setup.ctrlCAfterOutput ? 4096 : 0) ||
      !::CreatePipe(&errRead, &errWrite, &inheritable, 0))
    throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = setup.outFile.empty() ? outWrite : openForChild(setup.outFile, inheritable);
  startup.hStdError = setup.errFile.empty() ? errWrite : openForChild(setup.errFile, inheritable);
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       setup.ctrlCAfterOutput ? 0 : CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // The child holds the only write ends now, so reading ends with it.
  if (startup.hStdOutput != outWrite) ::CloseHandle(startup.hStdOutput);
  if (startup.hStdError != errWrite) ::CloseHandle(startup.hStdError);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  if (!started) throw std::runtime_error("CreateProcessW failed: " + std::to_string(::GetLastError()));

  CliRun run;
  std::thread errReader([&] { run.err = readToEnd(errRead); });
  if (setup.ctrlCAfterOutput) {
    char buffer[4096];
    DWORD got = 0;
    bool due = true;
    while (::ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      run.out.append(buffer, got);
      if (due && run.out.size() >= *setup.ctrlCAfterOutput) due = !::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
  } else {
    run.out = readToEnd(outRead);
  }
  errReader.join();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  if (::GetExitCodeProcess(process.hProcess, &status)) run.status = int(status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return run;
}

}  // namespace rescase::test
