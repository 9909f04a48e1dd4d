// The text rules of the command-line Ui: what reaches a terminal, and the save dialog's
// extension rule.
#include "cli/ui_cli.h"
#include "flows/flows.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace corvanto {

namespace {

TEST(PrintableText, ControlCharactersCannotSteerTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"línea 1\r\nlínea 2\n\tfin", "línea 1\nlínea 2\n\tfin"},
      {"2026.11\x1b]0;titulo\x07", "2026.11\\x1b]0;titulo\\x07"},
      {"a\rb", "a\\x0db"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\x9b31m"},                  // the one-byte CSI in its UTF-8 form
      {"ñ \xc2\xa0 ü", "ñ \xc2\xa0 ü"}, // ordinary non-ASCII text is kept
      {"bad \xff byte", "bad \xff byte"},
      // bidirectional controls would reorder the text around them
      {"informe\xE2\x80\xAElmth.exe", "informe\\u202elmth.exe"},
      {"\xE2\x81\xA6x\xE2\x81\xA9 \xE2\x80\x8F", "\\u2066x\\u2069 \\u200f"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(PrintableText(in), out) << in;
  }
}

// Only the last name in the path counts, so a full stop in a folder name does not stop the
// extension being added. A trailing full stop counts as having an extension.
TEST(WithDefaultExtension, OnlyANameWithoutFullStopGetsTheExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"informe", "informe.html"},
      {"C:\\datos.hogar\\informe", "C:\\datos.hogar\\informe.html"},
      {"/home/ana/datos.hogar/informe", "/home/ana/datos.hogar/informe.html"},
      {"informe.htm", "informe.htm"},
      {"informe.", "informe."},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(WithDefaultExtension(in, "html"), out) << in;
  }
}

// The Ui reads and writes this session directly. Answer is changed after MakeCliUi and still
// decides the question, getText reads Folder, and setText on the Before box writes Before.
TEST(CliUi, AnswerGivenInAdvanceDecidesTheQuestionAndBoxesHoldTheirText) {
  CliSession session;
  session.Folder = "/config";
  session.Answer = true;
  const Ui ui = MakeCliUi(session);
  EXPECT_TRUE(ui.askYesNo("Identidad no verificable", "¿Seguro?"));
  session.Answer = false;
  EXPECT_FALSE(ui.askYesNo("Identidad no verificable", "¿Seguro?"));
  EXPECT_EQ(ui.getText(UiBox::Folder), "/config");
  ui.setText(UiBox::Before, "/tmp/antes.json");
  EXPECT_EQ(session.Before, "/tmp/antes.json");
}

// Without a ReportPath, the dialog answers with the suggested name as an absolute path. With one,
// that path is returned after WithDefaultExtension adds "html" to its extensionless name.
TEST(CliUi, SaveDialogAnswersWithTheReportPathOrTheSuggestedNameInTheCurrentFolder) {
  CliSession session;
  const Ui ui = MakeCliUi(session);
  const std::string suggested = ui.fileDialog(true, "Guardar", "informe_x.html", "html");
  EXPECT_TRUE(PathFromUtf8(suggested).is_absolute()) << suggested;
  EXPECT_EQ(PathToUtf8(PathFromUtf8(suggested).filename()), "informe_x.html");
  session.ReportPath = "/tmp/salida/informe";
  EXPECT_EQ(ui.fileDialog(true, "Guardar", "informe_x.html", "html"), "/tmp/salida/informe.html");
}

} // namespace

} // namespace corvanto
