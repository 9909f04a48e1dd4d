// The main window's scale, placement and control table.
#include "window/layout.h"

#include "flows/screen_texts.h"

namespace corvanto {

namespace {

// Edit box styles: WS_BORDER | ES_AUTOHSCROLL for the one-line boxes; WS_BORDER | WS_VSCROLL |
// ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY for the status box; WS_EX_CLIENTEDGE for all three.
constexpr unsigned long kLineEditStyle = 0x800080;
constexpr unsigned long kStatusEditStyle = 0xA00844;
constexpr unsigned long kEditExStyle = 0x200;

constexpr double kMaxScale = 1.25;
constexpr double kMinScale = 0.8;
// Room left around the window: screen edges and the taskbar.
constexpr int kMarginWide = 40;
constexpr int kMarginHigh = 80;

using enum ControlGroup;
using enum ControlRole;
namespace t = screen_texts;

} // namespace

// clang-format off
const std::array<ControlSpec, 18> kControls = {{
    {"STATIC", t::kBrand,         26,  18, 820, 28, 0, 0, 0,                Always, None},
    {"STATIC", t::kTagline,       26,  51, 820, 22, 0, 0, 0,                Always, None},
    {"STATIC", t::kQuestion,      64, 145, 820, 48, 0, 0, 0,                Intro,  None},
    {"BUTTON", t::kAnswerNo,     128, 215, 300, 64, 0, 0, kCmdAnswerNo,     Intro,  None},
    {"BUTTON", t::kAnswerYes,    480, 215, 300, 64, 0, 0, kCmdAnswerYes,    Intro,  None},
    {"STATIC", t::kIntroHint,    130, 320, 760, 36, 0, 0, 0,                Intro,  None},
    {"BUTTON", t::kChangeAnswer,  26,  89, 215, 33, 0, 0, kCmdChangeAnswer, Work,   None},
    {"STATIC", t::kFolderLabel,   26, 146, 855, 21, 0, 0, 0,                Work,   None},
    {"EDIT",   "",                26, 175, 725, 29, kLineEditStyle, kEditExStyle, kIdFolderEdit,
                                                                            Work,   FolderEdit},
    {"BUTTON", t::kBrowse,       763, 173, 143, 33, 0, 0, kCmdBrowse,       Work,   None},
    {"STATIC", "",                26, 224, 850, 25, 0, 0, 0,                Work,   PriorLabel},
    {"EDIT",   "",                26, 256, 725, 29, kLineEditStyle, kEditExStyle, kIdBeforeEdit,
                                                                            Work,   BeforeEdit},
    {"BUTTON", t::kImport,       763, 254, 143, 33, 0, 0, kCmdImport,       Work,   ImportButton},
    {"BUTTON", t::kRun,           26, 309, 390, 45, 0, 0, kCmdGo,           Work,   GoAction},
    {"BUTTON", t::kExport,       435, 309, 280, 45, 0, 0, kCmdExport,       Work,   ExportButton},
    {"BUTTON", t::kHelp,         769, 309, 137, 45, 0, 0, kCmdHelp,         Work,   None},
    {"STATIC", t::kStatusHeading, 26, 385, 840, 20, 0, 0, 0,                Work,   None},
    {"EDIT",   "",                26, 415, 880, 166, kStatusEditStyle, kEditExStyle, kIdStatusEdit,
                                                                            Work,   StatusEdit},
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

} // namespace corvanto
