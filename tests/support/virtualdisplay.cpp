#include "tests/support/virtualdisplay.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

const std::string& VirtualDisplayProblem() {
  static const std::string problem = [] {
    // Display numbers from an offset of this process, so that test programs starting side
    // by side do not reach for the same one.
    const std::string command = "timeout 60 xvfb-run -a -n " +
                                std::to_string(100 + getpid() % 500) +
                                " -s '-screen 0 320x240x24' xdotool getdisplaygeometry 2>&1";
    std::string output;
    FILE* attempt = popen(command.c_str(), "r");
    if (!attempt) return std::string("cannot start a shell for xvfb-run");
    char buffer[512];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, attempt)) > 0;)
      output.append(buffer, got);
    const int status = pclose(attempt);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
    return "xvfb-run with xdotool cannot drive a virtual display (Debian packages xvfb, xauth, "
           "xdotool): " +
           output;
  }();
  return problem;
}
