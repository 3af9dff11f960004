/*
 * Defines the logging category under the name that filter rules match.
 */
#include "shared/widgets/logging.h"

namespace widgets {

Q_LOGGING_CATEGORY(lcWidgets, "shared.widgets")

}  // namespace widgets
