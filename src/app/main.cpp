// vantorel: the editor.

#include "ErrorHandler.h"
#include "TMain.h"

#include "ui/DialogService.h"
#include "ui/kinds/RegisterKindUi.h"

#include "render/kinds/RegisterKinds.h"

#include <QStringList>

int main(int argc, char **argv) {
  app::tApplicationC application(argc, argv);
  QApplication::setApplicationName("Vantorel");
  // No display name: the window system would add it to a title that
  // names the program already.
  QApplication::setOrganizationName("Vantorel");
  registerBuiltinKinds();
  registerBuiltinKindUi();

  const QStringList arguments = QApplication::arguments();
  TMain window(arguments.size() > 1 ? arguments[1] : QString());
  window.show();
  return QApplication::exec();
}
