#include <QApplication>
#include <cstdlib>

#include "arkivo/cli/commandline.h"
#include "arkivo/desktop/bususermanager.h"
#include "arkivo/windows/form1.h"
#include "shared/widgets/desktop.h"

using namespace widgets;

int main(int argc, char* argv[]) {
  // Decided before any window is made: a command needs no display.
  if (!cli::OpensWindows(argc, argv)) return cli::RunCommandLine(argc, argv);

  QApplication app(argc, argv);
  DesktopSession session(app, "Arkivo");
  // The daily backups' timers, which the backup panel switches.
  desktop::BusUserManager userManager;
  desktop::SetUserManager(&userManager);

  // The dialogs first, so the main window has them from its construction on; it takes
  // them over as their parent and owner.
  TForm1 form1(TForm1::CreateDialogs());
  if (!form1.FormCreate()) return EXIT_FAILURE;

  form1.show();
  return app.exec();
}
