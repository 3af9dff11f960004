// A command that the service manager starts (--unbeaufsichtigt): nobody watches its
// streams, which go to the journal. Whatever the command, such a run
// - writes each line of its error stream with the journal's error priority ("<3>",
//   which systemd reads with SyslogLevelPrefix=), its other lines as they are;
// - when it fails (any exit code but 0), shows a desktop notification naming what ran,
//   what failed and where its log or its output is, in place of the notification of
//   its last failure, and records the failure in the data directory, which the next
//   start of the windows shows once (store/failedruns.h);
// - when it succeeds, removes the record of its earlier failure.
// Without the session bus or a notification service the run only says so in the
// journal; that is no failure of its own.
#pragma once

#include <functional>
#include <iosfwd>

#include "arkivo/cli/commands.h"
#include "arkivo/desktop/notifications.h"

namespace cli {

// The command itself: it writes on the two streams it gets and fills in what it works
// on as soon as it knows (before that, a usage error, the subject is the call itself).
using UnattendedCommand =
    std::function<Outcome(std::ostream& out, std::ostream& errors, Subject& subject)>;

// Runs the command with out and errors as its streams and returns its exit code.
int RunUnattended(desktop::Notifications& notifications, std::ostream& out, std::ostream& errors,
                  const UnattendedCommand& command);

}  // namespace cli
