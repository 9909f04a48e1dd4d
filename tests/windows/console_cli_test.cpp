// corvanto-cli.exe in a console set to code page 850, as cmd is on a Spanish Windows: what the
// console shows has its accents right (the program writes the console in UTF-16), the program
// calls itself by its own name, and a redirected stream still gets the bytes of UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "support/config_dir.h"
#include "windows/run_program.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ReadAll;

constexpr DWORD kRunLimitMs = 60000;
constexpr UINT kSpanishOemCodePage = 850;

// A console of this test process, set to code page 850 and cleared; the programs started while it
// exists write to it. Released at the end of the test.
class Console {
public:
  Console() {
    FreeConsole();
    ready_ = AllocConsole() != 0 && SetConsoleOutputCP(kSpanishOemCodePage) != 0 &&
             SetConsoleCP(kSpanishOemCodePage) != 0;
    out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    ready_ = ready_ && out_ != INVALID_HANDLE_VALUE;
  }
  ~Console() {
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    FreeConsole();
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool ready() const { return ready_; }
  HANDLE out() const { return out_; }

  // Every line the console shows, without the spaces that pad it to the console's width.
  std::string text() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out_, &info) == 0) return {};
    std::string all;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(out_, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                  &read);
      std::wstring line = row.substr(0, read);
      line.erase(line.find_last_not_of(L' ') + 1);
      all += Utf8FromWide(line) + "\n";
    }
    return all;
  }

  void clear() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out_, &info) == 0) return;
    DWORD done = 0;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    FillConsoleOutputCharacterW(out_, L' ', cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(out_, COORD{0, 0});
  }

private:
  bool ready_ = false;
  HANDLE out_ = INVALID_HANDLE_VALUE;
};

// The console program's path as the command line takes it, quoted.
std::string program() {
  return "\"" + WindowsPath(CORVANTO_CONSOLE_EXE) + "\"";
}

// A run of the program that writes to the test's console (its standard handles are the console's).
int runInConsole(const std::string& arguments) {
  return RunProgram(program() + " " + arguments, kRunLimitMs);
}

TEST(ConsoleProgram, AccentsShowRightInACodePage850ConsoleAndItNamesItself) {
  const Console console;
  ASSERT_TRUE(console.ready()) << "no console could be made for the test";

  // The check can fail: the bytes of UTF-8 written as they are show garbled in this console.
  console.clear();
  const std::string bytes = "auditoría\r\n";
  DWORD written = 0;
  WriteFile(console.out(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  EXPECT_EQ(console.text().find("auditoría"), std::string::npos) << console.text();

  console.clear();
  EXPECT_EQ(runInConsole("captur"), 2);
  const std::string usage = console.text();
  EXPECT_NE(usage.find("corvanto: orden desconocida 'captur'; ¿quisiste decir 'capture'?"),
            std::string::npos)
      << usage;
  // Named by its own file, so the hint runs as it is printed.
  EXPECT_NE(usage.find("Ayuda: corvanto-cli --help"), std::string::npos) << usage;

  console.clear();
  EXPECT_EQ(runInConsole("help scan"), 0);
  const std::string help = console.text();
  EXPECT_NE(help.find("Uso: corvanto-cli scan [OPCIONES]"), std::string::npos) << help;
  EXPECT_NE(help.find("Carpeta de configuración de Home Assistant"), std::string::npos) << help;
  EXPECT_NE(help.find("salida estándar"), std::string::npos) << help;
  EXPECT_EQ(help.find("├"), std::string::npos) << help;
}

TEST(ConsoleProgram, RedirectedOutputIsUtf8Bytes) {
  ConfigDir dir;
  const std::wstring outPath = WideFromUtf8(dir.path("ayuda.txt"));
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = file;
  si.hStdInput = nullptr;
  std::wstring cmd = WideFromUtf8(program() + " help scan");
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, kRunLimitMs);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(file);
  const std::string text = ReadAll(dir.path("ayuda.txt"));
  EXPECT_TRUE(IsValidUtf8(text));
  EXPECT_NE(text.find("Carpeta de configuración de Home Assistant"), std::string::npos) << text;
}

} // namespace

} // namespace corvanto
