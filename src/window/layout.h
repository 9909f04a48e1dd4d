// The fixed layout of the main window: its scale and placement on the screen and the table of
// its eighteen controls. Plain data and arithmetic, so the layout is checked on every platform.
#pragma once

#include <array>

namespace corvanto {

// The window's size in layout units; every coordinate below is in the same units.
inline constexpr int kWindowUnitsWide = 940;
inline constexpr int kWindowUnitsHigh = 650;

// The factor applied to every window and control coordinate for a screen of `screenWidth` ×
// `screenHeight` pixels: 1.25 at most, lowered so the window fits the screen with a margin, and
// never below 0.8. A size that is not positive (unknown) does not lower it.
double computeUiScale(int screenWidth, int screenHeight);

// A layout coordinate in pixels: multiplied by the scale and truncated towards zero.
int scaleUnits(int units, double uiScale);

// The pixel density the layout is defined at; a screen scaled to 150 % has 144 dots per inch.
inline constexpr int kBaseDpi = 96;

// The factor from layout units to pixels on a screen of `dpi` dots per inch: `uiScale` at the
// system's scaling. At 96 it is `uiScale` itself; a density that is not positive counts as 96.
double scaleForDpi(double uiScale, int dpi);

// Where the main window goes on a screen of `screenWidth` × `screenHeight` pixels at `dpi`:
// `UiScale` is chosen as at 96 dpi for the screen's size in 96-dpi units, `Scale` is that at the
// screen's density, and the window is `Scale` times the layout, centred (at 0 on an axis the
// window does not fit).
struct WindowPlacement {
  double UiScale = 1.0;
  double Scale = 1.0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};
WindowPlacement computeWindowPlacement(int screenWidth, int screenHeight, int dpi = kBaseDpi);

// On which screens a control is shown: all three, the opening question, or the capture and
// audit screens.
enum class ControlGroup { Always, Intro, Work };

// The controls that code reads or writes after creation.
enum class ControlRole {
  None,
  FolderEdit,
  PriorLabel,
  BeforeEdit,
  ImportButton,
  GoAction,
  ExportButton,
  StatusEdit,
};

// Command ids of the buttons and ids of the edit boxes.
inline constexpr int kCmdBrowse = 101;
inline constexpr int kCmdImport = 102;
inline constexpr int kCmdGo = 103;
inline constexpr int kCmdHelp = 105;
inline constexpr int kCmdAnswerNo = 106;
inline constexpr int kCmdAnswerYes = 107;
inline constexpr int kCmdChangeAnswer = 108;
inline constexpr int kCmdExport = 109;
inline constexpr int kCmdStop = 110;
inline constexpr int kIdFolderEdit = 301;
inline constexpr int kIdBeforeEdit = 302;
inline constexpr int kIdStatusEdit = 303;
// The progress bar, made apart from the table below: shown only while a long step runs.
inline constexpr int kIdProgressBar = 304;
inline constexpr int kProgressX = 26, kProgressY = 361, kProgressWidth = 880, kProgressHeight = 16;
// The stop button, also made apart: shown while a capture or an audit runs, in the place of the
// export button (which is hidden meanwhile).
inline constexpr int kStopX = 435, kStopY = 309, kStopWidth = 280, kStopHeight = 45;
// The button that chooses a backup file in place of the folder, also made apart: on the capture
// and audit screens, in the row of "Cambiar respuesta", right-aligned with "Examinar" below it.
inline constexpr int kCmdChooseBackup = 111;
inline constexpr int kBackupX = 663, kBackupY = 89, kBackupWidth = 243, kBackupHeight = 33;

// The dialog that asks for the key of an encrypted backup, in the same units (its client area;
// the frame is added around it): an explanation, the masked key field and two buttons.
inline constexpr int kKeyDialogWidth = 580, kKeyDialogHeight = 262;
struct KeyDialogItem {
  int X, Y, Width, Height;
};
inline constexpr KeyDialogItem kKeyTextRect = {20, 16, 540, 130};
inline constexpr KeyDialogItem kKeyFieldRect = {20, 156, 540, 29};
inline constexpr KeyDialogItem kKeyAcceptRect = {290, 209, 130, 33};
inline constexpr KeyDialogItem kKeyCancelRect = {430, 209, 130, 33};

// One child control. Styles are the Win32 values, given beside the WS_CHILD | WS_VISIBLE that
// every control gets; the class name and text are UTF-8.
struct ControlSpec {
  const char* ClassName;
  const char* Text;
  int X, Y, Width, Height;
  unsigned long Style;
  unsigned long ExStyle;
  int Id;
  ControlGroup Group;
  ControlRole Role;
};

// The controls in creation order.
extern const std::array<ControlSpec, 18> kControls;

} // namespace corvanto
