// The Ui of the command-line front end.
#include "cli/ui_cli.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/control_escape.h"
#include "base/dir_list.h"
#include "base/host.h"
#include "base/path_join.h"
#include "base/utf8.h"
#include "cli/cli_backup_key.h"
#include "cli/shell_quote.h"
#include "cli/wrap.h"
#include "flows/flows.h"

namespace corvanto {

namespace {

// A line typed at a prompt longer than this is cut; nothing sensible is that long.
constexpr std::size_t kMaxInputLine = 64 * 1024;

// False when the stream refused the text.
bool writeText(std::FILE* stream, std::string_view text) {
  const bool terminal = IsTerminal(stream == stdout ? StdStream::Out : StdStream::Err);
  const std::string printable =
      (terminal ? WrapToWidth(PrintableText(text), TerminalColumns()) : PrintableText(text)) + "\n";
  const bool written =
      std::fwrite(printable.data(), 1, printable.size(), stream) == printable.size();
  return std::fflush(stream) == 0 && written;
}

// A status the command line still holds: it goes to stderr as progress or as a message, or to
// stdout as the command's result once the command has succeeded.
void releaseHeldStatus(CliSession& session, bool asResult) {
  if (!session.HeldStatus) return;
  const std::string text = std::move(*session.HeldStatus);
  session.HeldStatus.reset();
  if (!asResult) {
    writeText(stderr, text);
  } else if (!writeText(stdout, text)) {
    session.StdoutFailed = true;
  }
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
    return ReportPathFor(session.ReportPath, suggested);
  }
  prompt(title + " [" + suggested + "]\n(Intro: nombre sugerido; Ctrl+D: cancelar)\n> ");
  const std::optional<std::string> line = ReadInputLine();
  if (!line) {
    return {};
  }
  return line->empty() ? suggested : *line;
}

std::string nextStepWords(NextStep step, const std::string& folder, const std::string& path,
                          bool backup) {
  // The command must work from any folder the user runs it in.
  const std::string config = absoluteForOpener(folder);
  const std::string source = (backup ? "--backup " : "--config ") + ShellQuoted(config);
  switch (step) {
  case NextStep::AfterCapture:
    if (backup) {
      // The backup holds the state before the update: the audit reads the updated folder, or a
      // backup made after the update.
      return "Ya puedes actualizar Home Assistant. Después, audita con esta captura la carpeta "
             "CONFIG o una copia de seguridad nueva:\r\n  corvanto audit --config CARPETA "
             "--before " +
             ShellQuoted(path) + "\r\n  corvanto audit --backup COPIA --before " +
             ShellQuoted(path) + "\r\nGuarda una copia aparte si vas a cambiar de ordenador.";
    }
    return "Ya puedes actualizar Home Assistant. Después, audita con esta captura:\r\n  "
           "corvanto audit " +
           source + " --before " + ShellQuoted(path) +
           "\r\nGuarda una copia aparte si vas a cambiar de ordenador.";
  case NextStep::AuditInstead:
    return "Para auditar la instalación actual: corvanto audit " + source;
  case NextStep::OtherInventory:
    return "Indica el inventario correcto con --before u omite --before para una auditoría sin "
           "comparación.";
  }
  return {};
}

} // namespace

std::string ReportPathFor(const std::string& option, const std::string& suggested) {
  if (option.empty()) {
    return suggested;
  }
  // An existing folder receives the suggested name, as a save dialog opened in it would.
  if (ExaminePath(option) == PathKind::Directory) {
    return JoinClean(option, PathToUtf8(PathFromUtf8(suggested).filename()));
  }
  return option;
}

std::string PrintableText(std::string_view text) {
  return EscapeControls(text, LineBreaks::Keep);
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
    // On a terminal, end of input (Ctrl+D) answers one prompt only: the next read waits again.
    std::clearerr(stdin);
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

Ui MakeCliUi(CliSession& session) {
  Ui ui;
  ui.msgbox = [&session](const std::string& title, const std::string& text, int) {
    releaseHeldStatus(session, /*asResult=*/false);
    writeText(stderr, (session.Interactive ? "" : "corvanto: ") + title + ": " + text);
  };
  ui.askYesNo = [&session](const std::string& title, const std::string& text) {
    releaseHeldStatus(session, /*asResult=*/false);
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
      if (session.StatusOnStderr) {
        writeText(stderr, text);
      } else if (session.Interactive) {
        if (!writeText(stdout, "\nESTADO\n" + text)) session.StdoutFailed = true;
      } else {
        // Held until it is known what it is: a status that is painted at once or replaced is
        // progress, one beside a message box is part of the message, the last one is the result.
        releaseHeldStatus(session, /*asResult=*/false);
        session.HeldStatus = text;
      }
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
  ui.repaint = [&session] {
    releaseHeldStatus(session, /*asResult=*/false);
    std::fflush(stdout);
  };
  ui.showExportButton = [] {};
  ui.localAppData = [] { return LocalAppDataRoot(); };
  ui.localTime = [] { return LocalTimeNow(); };
  ui.scanProgress = [](std::string_view stage) {
    if (IsTerminal(StdStream::Err)) {
      writeText(stderr, std::string(stage) + "...");
    }
  };
  ui.runLong = RunInPlace;
  if (!session.Backup.empty()) {
    ui.backup = [&session] { return BackupChoice{session.Backup, CliBackupKey(session.KeyFile)}; };
  }
  if (!session.Interactive) {
    // The terminal screens keep the window's words and boxes: they have the same buttons.
    ui.nextStep = [&session](NextStep step, const std::string& config, const std::string& path) {
      return nextStepWords(step, config, path, !session.Backup.empty());
    };
    ui.reportSaved = [&session](const std::string& path) {
      // The status block already names the file; the browser is started only when asked for or
      // when someone sits at the terminal, and never waited on.
      const bool wanted =
          session.OpenReport || (IsTerminal(StdStream::In) && IsTerminal(StdStream::Out));
      if (wanted && OpenWithDesktop(absoluteForOpener(path)) <= 32) {
        writeText(stderr,
                  "corvanto: no se pudo abrir el navegador; abre el archivo tú mismo: " + path);
      }
    };
  }
  return ui;
}

void FinishStatus(CliSession& session, bool succeeded) {
  releaseHeldStatus(session, succeeded);
}

} // namespace corvanto
