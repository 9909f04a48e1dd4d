// The main window's scale, placement, control table, layout and access keys.
#include "window/layout.h"

#include <algorithm>
#include <cmath>

#include "flows/screen_texts.h"
#include "window/dialog_text.h"

namespace corvanto {

namespace {

// Win32 styles, spelled out here so the table stays plain data on every platform.
constexpr unsigned long kTabStop = 0x00010000;   // WS_TABSTOP
constexpr unsigned long kGroup = 0x00020000;     // WS_GROUP
constexpr unsigned long kDefPushButton = 0x0001; // BS_DEFPUSHBUTTON
constexpr unsigned long kMarquee = 0x0008;       // PBS_MARQUEE
constexpr unsigned long kNoPrefix = 0x0080;      // SS_NOPREFIX: a path or date, no access key
constexpr unsigned long kEditExStyle = 0x200;    // WS_EX_CLIENTEDGE
// A control Tab stops at, each its own group so the arrow keys do not wander between them.
constexpr unsigned long kStop = kTabStop | kGroup;
// WS_BORDER | ES_AUTOHSCROLL for the one-line boxes; WS_BORDER | WS_VSCROLL | ES_MULTILINE |
// ES_AUTOVSCROLL | ES_READONLY for the status box.
constexpr unsigned long kLineEditStyle = 0x800080 | kStop;
constexpr unsigned long kStatusEditStyle = 0xA00844 | kStop;

constexpr double kMaxScale = 1.25;
constexpr double kMinScale = 0.8;
// Room left around the window: screen edges and the taskbar.
constexpr int kMarginWide = 40;
constexpr int kMarginHigh = 80;

// Margins of the client area, and the parts of the layout that keep their size.
constexpr int kLeft = 26;
constexpr int kRightMargin = 18;
constexpr int kBottomMargin = 20;
constexpr int kSideButtonWide = 143; // "Examinar", "Importar otra..."
constexpr int kSideGap = 12;
constexpr int kAnswerWide = 300, kAnswerHigh = 64, kAnswerGap = 52;
constexpr int kUseLatestWide = 230;
constexpr int kGoWide = 390, kExportWide = 280, kHelpWide = 137, kActionGap = 19;
constexpr int kActionHigh = 45;

using enum ControlGroup;
using enum Slot;
namespace t = screen_texts;

// The access key of each text that has one: the text with "&" before the key's letter. Each
// screen's keys differ from one another (checked by the layout tests).
struct AccessKey {
  const char* Text;
  const char* Marked;
};
const AccessKey kAccessKeys[] = {
    {t::kAnswerNo, "&NO · Todavía no"},
    {t::kAnswerYes, "&SÍ · Ya he actualizado"},
    {t::kChangeAnswer, "← Cambiar &respuesta"},
    {kChooseBackupButton, "Copia de &seguridad..."},
    {t::kFolderLabel, "&Carpeta CONFIG de Home Assistant (puedes pegar una ruta de red como "
                      "\\\\192.168.1.50\\config):"},
    {t::kBrowse, "&Examinar"},
    {t::kAuditPrior,
     "&Inventario ANTES (opcional): selecciona expresamente el archivo que quieras comparar."},
    {t::kImport, "Importar &otra..."},
    {t::kUseLatest, "&Usar la última captura"},
    {t::kCaptureAction, "&Guardar inventario ANTES de actualizar"},
    {t::kAuditAction, "&Auditar AHORA y generar informe"},
    {t::kStop, "&Detener"},
    {t::kExport, "E&xportar copia de inventario"},
    {t::kHelp, "A&yuda"},
    {t::kStatusHeading, "ES&TADO"},
};

} // namespace

// clang-format off
const std::array<ControlSpec, kSlotCount> kControls = {{
    {Brand,         "STATIC", t::kBrand,             0, 0, 0,                Always},
    {Tagline,       "STATIC", t::kTagline,           0, 0, 0,                Always},
    {Question,      "STATIC", t::kQuestion,          0, 0, 0,                Intro},
    {AnswerNo,      "BUTTON", t::kAnswerNo,          kStop, 0, kCmdAnswerNo, Intro},
    {AnswerYes,     "BUTTON", t::kAnswerYes,         kStop, 0, kCmdAnswerYes, Intro},
    {IntroHint,     "STATIC", t::kIntroHint,         0, 0, 0,                Intro},
    {ChangeAnswer,  "BUTTON", t::kChangeAnswer,      kStop, 0, kCmdChangeAnswer, Work},
    {ChooseBackup,  "BUTTON", kChooseBackupButton,   kStop, 0, kCmdChooseBackup, Work},
    {FolderLabel,   "STATIC", t::kFolderLabel,       0, 0, 0,                Work},
    {FolderEdit,    "EDIT",   "",                    kLineEditStyle, kEditExStyle, kIdFolderEdit, Work},
    {Browse,        "BUTTON", t::kBrowse,            kStop, 0, kCmdBrowse,   Work},
    {PriorLabel,    "STATIC", "",                    0, 0, 0,                Work},
    {BeforeEdit,    "EDIT",   "",                    kLineEditStyle, kEditExStyle, kIdBeforeEdit, Work},
    {Import,        "BUTTON", t::kImport,            kStop, 0, kCmdImport,   Work},
    {UseLatest,     "BUTTON", t::kUseLatest,         kStop, 0, kCmdUseLatest, Work},
    {LatestLabel,   "STATIC", "",                    kNoPrefix, 0, kIdLatestLabel, Work},
    {Go,            "BUTTON", t::kRun,               kStop | kDefPushButton, 0, kCmdGo, Work},
    {Stop,          "BUTTON", t::kStop,              kStop, 0, kCmdStop,     Work},
    {Export,        "BUTTON", t::kExport,            kStop, 0, kCmdExport,   Work},
    {Help,          "BUTTON", t::kHelp,              kStop, 0, kCmdHelp,     Work},
    {Progress,      "msctls_progress32", "",         kMarquee, 0, kIdProgressBar, Work},
    {StatusHeading, "STATIC", t::kStatusHeading,     0, 0, 0,                Work},
    {StatusEdit,    "EDIT",   "",                    kStatusEditStyle, kEditExStyle, kIdStatusEdit, Work},
}};
// clang-format on

double computeUiScale(int screenWidth, int screenHeight) {
  double scale = kMaxScale;
  if (screenWidth > 0) {
    const double fit = static_cast<double>(screenWidth - kMarginWide) / kWindowUnitsWide;
    if (fit < scale) scale = fit;
  }
  if (screenHeight > 0) {
    const double fit = static_cast<double>(screenHeight - kMarginHigh) / kWindowUnitsHigh;
    if (fit < scale) scale = fit;
  }
  return scale < kMinScale ? kMinScale : scale;
}

int scaleUnits(int units, double uiScale) {
  // The conversion truncates towards zero, as the layout is defined.
  return static_cast<int>(units * uiScale);
}

double scaleForDpi(double uiScale, int dpi) {
  if (dpi <= 0) return uiScale;
  return uiScale * dpi / kBaseDpi;
}

WindowPlacement computeWindowPlacement(int screenWidth, int screenHeight, int dpi) {
  // The screen-size limits hold in 96-dpi units, so a scaled screen gets the same layout as an
  // unscaled one of its logical size, drawn at its density.
  const int logical = dpi > 0 ? dpi : kBaseDpi;
  WindowPlacement p;
  p.UiScale = computeUiScale(screenWidth * kBaseDpi / logical, screenHeight * kBaseDpi / logical);
  p.Scale = scaleForDpi(p.UiScale, logical);
  p.Width = scaleUnits(kWindowUnitsWide, p.Scale);
  p.Height = scaleUnits(kWindowUnitsHigh, p.Scale);
  p.X = screenWidth > p.Width ? (screenWidth - p.Width) / 2 : 0;
  p.Y = screenHeight > p.Height ? (screenHeight - p.Height) / 2 : 0;
  return p;
}

std::array<UnitRect, kSlotCount> LayOutControls(const LayoutShape& shape) {
  const int width = std::max(static_cast<int>(std::floor(shape.WidthUnits)), kMinClientUnitsWide);
  const int height = std::max(static_cast<int>(std::floor(shape.HeightUnits)), kMinClientUnitsHigh);
  const int right = width - kRightMargin;
  const int full = right - kLeft;

  std::array<UnitRect, kSlotCount> r{};
  const auto at = [&r](Slot slot) -> UnitRect& { return r[static_cast<std::size_t>(slot)]; };
  at(Brand) = {kLeft, 18, full, 28};
  at(Tagline) = {kLeft, 51, full, 22};

  if (shape.Question) {
    // The question, its two answers and the hint, centred as one block.
    const int answersX = (width - (2 * kAnswerWide + kAnswerGap)) / 2;
    const int questionX = std::max(kLeft, answersX - 64);
    at(Question) = {questionX, 145, right - questionX, 48};
    at(AnswerNo) = {answersX, 215, kAnswerWide, kAnswerHigh};
    at(AnswerYes) = {answersX + kAnswerWide + kAnswerGap, 215, kAnswerWide, kAnswerHigh};
    at(IntroHint) = {answersX, 320, right - answersX, 44};
    return r;
  }

  const int boxWide = full - kSideButtonWide - kSideGap;
  at(ChangeAnswer) = {kLeft, 89, 215, 33};
  at(ChooseBackup) = {right - 243, 89, 243, 33};
  at(FolderLabel) = {kLeft, 146, full, 21};
  at(FolderEdit) = {kLeft, 175, boxWide, 29};
  at(Browse) = {right - kSideButtonWide, 173, kSideButtonWide, 33};
  at(PriorLabel) = {kLeft, 224, full, 25};
  // The action row follows the last row the screen shows.
  int rowY = 265;
  if (shape.BeforeRow) {
    at(BeforeEdit) = {kLeft, 256, boxWide, 29};
    at(Import) = {right - kSideButtonWide, 254, kSideButtonWide, 33};
    rowY = 309;
    if (shape.LatestRow) {
      at(UseLatest) = {kLeft, 297, kUseLatestWide, 33};
      const int labelX = kLeft + kUseLatestWide + kSideGap;
      at(LatestLabel) = {labelX, 303, right - labelX, 25};
      rowY = 345;
    }
  }

  // The action and export buttons share what the help button leaves, narrowed alike.
  int goWide = kGoWide;
  int exportWide = kExportWide;
  const int room = full - kHelpWide - 2 * kActionGap;
  if (room < kGoWide + kExportWide) {
    goWide = room * kGoWide / (kGoWide + kExportWide);
    exportWide = room - goWide;
  }
  at(Go) = {kLeft, rowY, goWide, kActionHigh};
  at(Export) = {kLeft + goWide + kActionGap, rowY, exportWide, kActionHigh};
  at(Stop) = at(Export);
  at(Help) = {right - kHelpWide, rowY, kHelpWide, kActionHigh};
  at(Progress) = {kLeft, rowY + 52, full, 16};
  at(StatusHeading) = {kLeft, rowY + 76, full, 20};
  const int statusY = rowY + 106;
  at(StatusEdit) = {kLeft, statusY, full, height - kBottomMargin - statusY};
  return r;
}

std::string WithAccessKey(std::string_view text) {
  for (const AccessKey& key : kAccessKeys)
    if (text == key.Text) return key.Marked;
  std::string escaped;
  for (const char c : text) {
    if (c == '&') escaped.push_back('&');
    escaped.push_back(c);
  }
  return escaped;
}

std::string VisibleText(std::string_view shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '&' && i + 1 < shown.size()) ++i;
    text.push_back(shown[i]);
  }
  return text;
}

char AccessKeyOf(std::string_view shown) {
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    if (shown[i] != '&') continue;
    const char c = shown[i + 1];
    if (c != '&') return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    ++i;
  }
  return 0;
}

} // namespace corvanto
