/*
 * Turns command-line arguments into the start scene's options, held in one process-wide instance
 * that Current creates on first use.
 */
#include "framework/startup/start_options.h"

bool StartOptions::Parse(const std::vector<std::string>& args, std::string& error) {
  // Works on a copy, so an error after a valid option leaves the current values untouched.
  StartOptions parsed = *this;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--log") {
      parsed.showLog = true;
    } else if (a == "--server" || a.rfind("--server=", 0) == 0) {
      std::string v;
      if (a == "--server") {
        if (i + 1 >= args.size()) {
          error = "--server needs one of office, home, debug, release";
          return false;
        }
        // Steps past the value so the loop does not read it as an option.
        v = args[++i];
      } else {
        // Skips the 9 characters of "--server=", so "--server=home" gives "home".
        v = a.substr(9);
      }
      if (v == "office") parsed.server = Define::Server::Office;
      else if (v == "home") parsed.server = Define::Server::Home;
      else if (v == "debug") parsed.server = Define::Server::DebugOnline;
      else if (v == "release") parsed.server = Define::Server::ReleaseOnline;
      else {
        error = "unknown server profile '" + v + "' (office, home, debug, release)";
        return false;
      }
    }
  }
  *this = parsed;
  return true;
}

StartOptions& StartOptions::Current() {
  static StartOptions options;
  return options;
}
