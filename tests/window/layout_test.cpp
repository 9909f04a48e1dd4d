// The main window's scale, placement and control table, and the file dialogs' filter text.
#include "window/dialog_text.h"
#include "window/layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace corvanto {

TEST(WindowPlacement, LaptopScreenGivesTheCentredScaledWindow) {
  const WindowPlacement p = computeWindowPlacement(1366, 768);
  EXPECT_NEAR(p.Scale, 688.0 / 650.0, 1e-12);
  EXPECT_EQ(p.Width, 994);
  EXPECT_EQ(p.Height, 688);
  EXPECT_EQ(p.X, 186);
  EXPECT_EQ(p.Y, 40);
}

TEST(WindowPlacement, ScaleStaysBetweenItsBounds) {
  struct Case {
    int w, h;
    double scale;
  };
  const Case cases[] = {
      {3840, 2160, 1.25}, // large screen: never above 1.25
      {800, 600, 0.8},    // small screen: never below 0.8
      {0, 0, 1.25},       // unknown size does not lower it
      {-5, 0, 1.25},      {1920, 0, 1.25},
      {980, 2000, 1.0}, // the width alone decides: (980 - 40) / 940
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(computeUiScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(WindowPlacement, At96DpiTheScaleIsTheLayoutScale) {
  for (const int dpi : {96, 0, -1}) {
    const WindowPlacement p = computeWindowPlacement(1366, 768, dpi);
    EXPECT_EQ(p.Scale, p.UiScale) << dpi;
    EXPECT_NEAR(p.UiScale, 688.0 / 650.0, 1e-12) << dpi;
    EXPECT_EQ(p.Width, 994) << dpi;
    EXPECT_EQ(p.Height, 688) << dpi;
  }
  EXPECT_EQ(scaleForDpi(1.0584615384615386, 96), 1.0584615384615386);
}

TEST(WindowPlacement, ScaledScreenGetsTheLayoutOfItsLogicalSizeAtItsDensity) {
  struct Case {
    int w, h, dpi;
    double uiScale;
    int width, height, x, y;
  };
  const Case cases[] = {
      // 1920 x 1080 at 150 %: logical 1280 x 720, so the laptop scale (640 / 650) times 1.5.
      {1920, 1080, 144, 640.0 / 650.0, 1388, 960, 266, 60},
      // 2880 x 1620 at 150 %: logical 1920 x 1080 allows the largest scale, 1.25 x 1.5.
      {2880, 1620, 144, 1.25, 1762, 1218, 559, 201},
      // 1920 x 1080 at 125 %: logical 1536 x 864.
      {1920, 1080, 120, 784.0 / 650.0, 1417, 980, 251, 50},
      // 3840 x 2160 at 200 %: the 1920 x 1080 layout at twice the pixels.
      {3840, 2160, 192, 1.25, 2350, 1625, 745, 267},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.dpi));
    const WindowPlacement p = computeWindowPlacement(c.w, c.h, c.dpi);
    EXPECT_NEAR(p.UiScale, c.uiScale, 1e-12);
    EXPECT_NEAR(p.Scale, c.uiScale * c.dpi / 96.0, 1e-12);
    EXPECT_EQ(p.Width, c.width);
    EXPECT_EQ(p.Height, c.height);
    EXPECT_EQ(p.X, c.x);
    EXPECT_EQ(p.Y, c.y);
    // The window keeps the margins of the unscaled layout, in pixels of this density.
    EXPECT_LE(p.Height, c.h - 80 * c.dpi / 96);
  }
}

TEST(WindowPlacement, WindowLargerThanTheScreenStartsAtTheCorner) {
  const WindowPlacement p = computeWindowPlacement(640, 480);
  EXPECT_EQ(p.Width, 752); // trunc(940 * 0.8)
  EXPECT_EQ(p.Height, 520);
  EXPECT_EQ(p.X, 0);
  EXPECT_EQ(p.Y, 0);
}

TEST(WindowPlacement, ScaledUnitsAreTruncatedTowardsZero) {
  EXPECT_EQ(scaleUnits(16, 1.0584615384615386), 16);
  EXPECT_EQ(scaleUnits(-16, 1.25), -20);
  EXPECT_EQ(scaleUnits(415, 0.8), 332);
  EXPECT_EQ(scaleUnits(763, 1.0584615384615386), 807);
}

TEST(WindowControls, GroupsAndIdsMatchTheScreens) {
  int intro = 0, work = 0, always = 0;
  std::set<int> commandIds;
  for (const ControlSpec& c : kControls) {
    intro += c.Group == ControlGroup::Intro;
    work += c.Group == ControlGroup::Work;
    always += c.Group == ControlGroup::Always;
    if (c.Id != 0) {
      EXPECT_TRUE(commandIds.insert(c.Id).second) << "id " << c.Id << " used twice";
    }
  }
  EXPECT_EQ(intro, 4);
  EXPECT_EQ(work, 12);
  EXPECT_EQ(always, 2);
  EXPECT_EQ(commandIds, (std::set<int>{101, 102, 103, 105, 106, 107, 108, 109, 301, 302, 303}));
}

TEST(WindowControls, EveryControlFitsTheLayoutAtEveryScale) {
  for (const double scale : {0.8, 688.0 / 650.0, 1.25, scaleForDpi(0.8, 144),
                             scaleForDpi(640.0 / 650.0, 144), scaleForDpi(1.25, 192)}) {
    const int width = scaleUnits(kWindowUnitsWide, scale);
    const int height = scaleUnits(kWindowUnitsHigh, scale);
    for (const ControlSpec& c : kControls) {
      EXPECT_LE(scaleUnits(c.X, scale) + scaleUnits(c.Width, scale), width) << c.Text;
      EXPECT_LE(scaleUnits(c.Y, scale) + scaleUnits(c.Height, scale), height) << c.Text;
    }
  }
}

// The progress bar, the stop button and the backup button are made apart from the table and shown
// over the work screens: they must fit the window and cover no control that stays visible
// meanwhile (the stop button stands in for the export button, which is hidden then).
TEST(WindowControls, ControlsMadeApartFitAndCoverOnlyWhatTheyReplace) {
  struct Rect {
    const char* name;
    int x, y, w, h;
    int replaces; // the id of the control hidden while this one is shown, or 0
  };
  const Rect apart[] = {
      {"progress bar", kProgressX, kProgressY, kProgressWidth, kProgressHeight, 0},
      {"stop button", kStopX, kStopY, kStopWidth, kStopHeight, kCmdExport},
      {"backup button", kBackupX, kBackupY, kBackupWidth, kBackupHeight, 0},
  };
  for (const double scale : {0.8, 688.0 / 650.0, 1.25, scaleForDpi(640.0 / 650.0, 144),
                             scaleForDpi(1.25, 144), scaleForDpi(1.25, 192)}) {
    SCOPED_TRACE(scale);
    const auto px = [scale](int units) { return scaleUnits(units, scale); };
    for (const Rect& r : apart) {
      SCOPED_TRACE(r.name);
      EXPECT_LE(px(r.x) + px(r.w), px(kWindowUnitsWide));
      EXPECT_LE(px(r.y) + px(r.h), px(kWindowUnitsHigh));
      for (const ControlSpec& c : kControls) {
        if (c.Group == ControlGroup::Intro || c.Id == r.replaces) continue;
        const bool apartX = px(r.x) + px(r.w) <= px(c.X) || px(c.X) + px(c.Width) <= px(r.x);
        const bool apartY = px(r.y) + px(r.h) <= px(c.Y) || px(c.Y) + px(c.Height) <= px(r.y);
        EXPECT_TRUE(apartX || apartY) << "covers " << c.Text << " (" << c.Id << ")";
      }
      for (const Rect& o : apart) {
        if (&o == &r) continue;
        const bool apartX = px(r.x) + px(r.w) <= px(o.x) || px(o.x) + px(o.w) <= px(r.x);
        const bool apartY = px(r.y) + px(r.h) <= px(o.y) || px(o.y) + px(o.h) <= px(r.y);
        EXPECT_TRUE(apartX || apartY) << "covers " << o.name;
      }
    }
  }
}

// The key dialog opens over the window: at every scale it fits inside the window's own size
// (with room for its frame), and its items sit inside it without covering one another.
TEST(KeyDialog, FitsTheWindowAndHoldsItsItemsApart) {
  // A caption and borders at the largest scale tested, in pixels.
  constexpr int kFrameAllowance = 80;
  const KeyDialogItem items[] = {kKeyTextRect, kKeyFieldRect, kKeyAcceptRect, kKeyCancelRect};
  for (const double scale : {0.8, 688.0 / 650.0, 1.25, scaleForDpi(640.0 / 650.0, 144),
                             scaleForDpi(1.25, 144), scaleForDpi(1.25, 192)}) {
    SCOPED_TRACE(scale);
    const auto px = [scale](int units) { return scaleUnits(units, scale); };
    EXPECT_LE(px(kKeyDialogWidth) + kFrameAllowance, px(kWindowUnitsWide));
    EXPECT_LE(px(kKeyDialogHeight) + kFrameAllowance, px(kWindowUnitsHigh));
    for (std::size_t i = 0; i < std::size(items); ++i) {
      const KeyDialogItem& a = items[i];
      EXPECT_GT(a.X, 0);
      EXPECT_GT(a.Y, 0);
      EXPECT_LT(px(a.X) + px(a.Width), px(kKeyDialogWidth)) << i;
      EXPECT_LT(px(a.Y) + px(a.Height), px(kKeyDialogHeight)) << i;
      for (std::size_t j = i + 1; j < std::size(items); ++j) {
        const KeyDialogItem& b = items[j];
        const bool apartX = px(a.X) + px(a.Width) <= px(b.X) || px(b.X) + px(b.Width) <= px(a.X);
        const bool apartY = px(a.Y) + px(a.Height) <= px(b.Y) || px(b.Y) + px(b.Height) <= px(a.Y);
        EXPECT_TRUE(apartX || apartY) << i << " covers " << j;
      }
    }
  }
}

TEST(BackupChoice, StandsWhileTheFolderBoxShowsExactlyItsPath) {
  const struct {
    const char *Chosen, *Box;
    bool Stands;
  } cases[] = {
      {"C:\\copias\\ha.tar", "C:\\copias\\ha.tar", true},
      {"C:\\copias\\ha.tar", "C:\\copias\\ha.ta", false},   // a character deleted
      {"C:\\copias\\ha.tar", "C:\\copias\\ha.tar ", false}, // one typed
      {"C:\\copias\\ha.tar", "\\\\ha\\config", false},      // a folder chosen with Examinar
      {"C:\\copias\\ha.tar", "", false},
      {"", "", false}, // none chosen: an empty box is no backup
      {"", "C:\\copias\\ha.tar", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(backupStillChosen(c.Chosen, c.Box), c.Stands) << c.Chosen << " | " << c.Box;
}

TEST(BackupChoice, StatusNamesTheBackupAndHowToGoBack) {
  const std::string path = "\\\\servidor\\copias\\Copia automática 2026.11.tar";
  const std::string status = backupStatusText(path);
  EXPECT_NE(status.find("copia de seguridad en lugar de la carpeta:\r\n" + path + "\r\n"),
            std::string::npos)
      << status;
  EXPECT_NE(status.find("Examinar"), std::string::npos) << status;
  // The status box breaks lines only at "\r\n".
  for (std::size_t at = status.find('\n'); at != std::string::npos; at = status.find('\n', at + 1))
    EXPECT_EQ(status[at - 1], '\r') << at;
  const std::wstring filter = fileDialogFilter(kBackupExtension);
  EXPECT_EQ(filter.substr(0, filter.find(L'\0')), L"Archivos TAR (*.tar)");
}

TEST(FileDialogFilter, ListsTheExtensionFirstAndAllFilesSecond) {
  const std::wstring json = fileDialogFilter("json");
  const std::wstring want = std::wstring(L"Archivos JSON (*.json)") + L'\0' + L"*.json" + L'\0' +
                            L"Todos los archivos (*.*)" + L'\0' + L"*.*" + L'\0' + L'\0';
  EXPECT_EQ(json, want);
  const std::wstring html = fileDialogFilter("html");
  EXPECT_EQ(html.substr(0, html.find(L'\0')), L"Archivos HTML (*.html)");
}

} // namespace corvanto
