#include "shared/widgets/logging.h"

Q_LOGGING_CATEGORY(lcWidgets, "shared.widgets")
