// The Ui of the command-line front end.
#include "cli/ui_cli.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/host.h"
#include "base/utf8.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"

namespace corvanto {

namespace {

// A line typed at a prompt longer than this is cut; nothing sensible is that long.
constexpr std::size_t kMaxInputLine = 64 * 1024;

void writeText(std::FILE* stream, std::string_view text) {
  const std::string printable = PrintableText(text);
  std::fwrite(printable.data(), 1, printable.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void prompt(std::string_view text) {
  const std::string printable = PrintableText(text);
  std::fwrite(printable.data(), 1, printable.size(), stderr);
  std::fflush(stderr);
}

bool isYes(const std::string& answer) {
  for (const char* yes : {"s", "S", "si", "SI", "Si", "sí", "SÍ", "Sí", "y", "Y", "yes"}) {
    if (answer == yes) {
      return true;
    }
  }
  return false;
}

// The suggested name placed in the current folder, so the messages show a full path.
std::string inCurrentFolder(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) {
    return name;
  }
  return PathToUtf8(cwd / PathFromUtf8(name));
}

// The path handed to the desktop is absolute, so it can never be read as an option.
std::string absoluteForOpener(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? "./" + path : PathToUtf8(abs);
}

std::string askSavePath(const CliSession& session, const std::string& title,
                        const std::string& suggested) {
  if (!session.Interactive) {
    return session.ReportPath.empty() ? suggested : session.ReportPath;
  }
  prompt(title + " [" + suggested + "]\n(Intro: nombre sugerido; Ctrl+D: cancelar)\n> ");
  const std::optional<std::string> line = ReadInputLine();
  if (!line) {
    return {};
  }
  return line->empty() ? suggested : *line;
}

} // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    }
    // C1 controls are two bytes in UTF-8: 0xC2 followed by 0x80..0x9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || c1) {
      const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : c;
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      out += escaped;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::optional<std::string> ReadInputLine() {
  std::string line;
  bool any = false;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    any = true;
    if (c == '\n') {
      break;
    }
    if (line.size() < kMaxInputLine) {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!any) {
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

Ui MakeCliUi(CliSession& session) {
  Ui ui;
  ui.msgbox = [](const std::string& title, const std::string& text, int) {
    writeText(stderr, title + ": " + text);
  };
  ui.askYesNo = [&session](const std::string& title, const std::string& text) {
    if (session.Answer) {
      writeText(stderr, title + ": " + text + "\n" + (*session.Answer ? "sí" : "no"));
      return *session.Answer;
    }
    if (!IsTerminal(StdStream::In) || !IsTerminal(StdStream::Err)) {
      writeText(stderr, title + ": " + text + "\nno (sin respuesta; usa --yes para continuar)");
      return false;
    }
    prompt(title + ": " + text + " [s/N] ");
    const std::optional<std::string> line = ReadInputLine();
    return line && isYes(*line);
  };
  ui.getText = [&session](UiBox box) {
    return box == UiBox::Folder   ? session.Folder
           : box == UiBox::Before ? session.Before
                                  : session.Status;
  };
  ui.setText = [&session](UiBox box, const std::string& text) {
    switch (box) {
    case UiBox::Folder:
      session.Folder = text;
      break;
    case UiBox::Before:
      session.Before = text;
      break;
    default:
      session.Status = text;
      writeText(stdout, session.Interactive ? "\nESTADO\n" + text : text);
      break;
    }
  };
  ui.fileDialog = [&session](bool save, const std::string& title, const std::string& filename,
                             const std::string& ext) -> std::string {
    if (save) {
      const std::string chosen = askSavePath(session, title, inCurrentFolder(filename));
      return chosen.empty() ? chosen : WithDefaultExtension(chosen, ext);
    }
    if (!session.Interactive) {
      return {};
    }
    prompt(title + ":\n> ");
    return ReadInputLine().value_or("");
  };
  ui.openPage = [](const std::string& path) { return OpenWithDesktop(absoluteForOpener(path)); };
  ui.repaint = [] { std::fflush(stdout); };
  ui.showExportButton = [] {};
  ui.localAppData = [] { return LocalAppDataRoot(); };
  ui.localTime = [] { return LocalTimeNow(); };
  ui.scanProgress = [](std::string_view stage) {
    if (IsTerminal(StdStream::Err)) {
      writeText(stderr, std::string(stage) + "...");
    }
  };
  ui.runLong = RunInPlace;
  return ui;
}

} // namespace corvanto
