// The logging category of the window code shared by both programs. Its lines can be
// switched off like any Qt category: QT_LOGGING_RULES="shared.widgets.warning=false".
#pragma once

#include <QLoggingCategory>

namespace widgets {

Q_DECLARE_LOGGING_CATEGORY(lcWidgets)

}  // namespace widgets
