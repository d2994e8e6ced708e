// Takes the documentation's pictures of the start-up forms:
//   startup_snapshot FOLDER
// writes FOLDER\splash.bmp (the splash at its "Verifying License.." step),
// FOLDER\agreement.bmp (a first start's agreement) and FOLDER\about.bmp (the
// About box with a usage line), each as the window stands on the screen.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/startup/kvabout.h"
#include "dorvane/startup/kvload.h"
#include "dorvane/startup/kvterms.h"
#include "dorvane/startup/usage.h"
#include "tests/support/window_snapshot.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_snapshot FOLDER\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  using namespace dorvane::startup;
  linkMainWindow(dorvane::form1Link());
  bool ok = true;
  {
    tk::ManualClock clock;  // the splash stands at the step chosen
    KvLoad& splash = kvLoad();
    splash.Show();
    clock.Advance(450);
    testsupport::PumpFor(800);
    ok = snapshot::WriteWindowBmp(folder + L"\\splash.bmp", splash.hWnd()) && ok;
    splash.Unload();
  }
  DeleteFileW(kRecordPath);  // a first start
  KvTerms& terms = kvTerms();
  terms.Show();
  testsupport::PumpFor(800);
  ok = snapshot::WriteWindowBmp(folder + L"\\agreement.bmp", terms.hWnd()) && ok;
  terms.Unload();
  DeleteFileW(kRecordPath);

  dorvane::form1().startupPart.kvIns.SetText(usageText(400));
  KvAbout& about = kvAbout();
  about.Show();
  testsupport::PumpFor(800);
  ok = snapshot::WriteWindowBmp(folder + L"\\about.bmp", about.hWnd()) && ok;
  about.Unload();
  if (!ok) std::fprintf(stderr, "startup_snapshot: cannot write the pictures\n");
  return ok ? 0 : 1;
}
