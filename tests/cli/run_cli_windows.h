#pragma once
// Runs the built rescase-cli.exe as a Windows program runs another: by its
// command line, through CreateProcessW, its standard output and error
// redirected to pipes.

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli_output.h"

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

inline CliRun runCli(const std::vector<std::wstring>& arguments) {
  // A Unix path when cross-built; the full path makes it a drive path.
  const std::wstring program = std::filesystem::absolute(RESCASE_CLI).make_preferred().wstring();
  std::wstring commandLine = quotedArgument(program);
  for (const std::wstring& argument : arguments) commandLine += L' ' + quotedArgument(argument);

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!::CreatePipe(&outRead, &outWrite, &inheritable, 0) || !::CreatePipe(&errRead, &errWrite, &inheritable, 0))
    throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process);
  ::CloseHandle(outWrite);  // the child holds the only write ends now, so reading ends with it
  ::CloseHandle(errWrite);
  if (!started) throw std::runtime_error("CreateProcessW failed: " + std::to_string(::GetLastError()));

  CliRun run;
  std::thread errReader([&] { run.err = readToEnd(errRead); });
  run.out = readToEnd(outRead);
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
