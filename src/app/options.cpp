/*
 * Turns command-line arguments into values written straight to the caller's variables. Registering
 * a switch stores a setter that captures the output pointer; Parse finds the switch and runs its
 * setter, and Usage lists the same table. Switches must therefore be registered before Parse, and
 * the pointers must stay valid until it returns.
 */
#include "app/options.h"

#include <charconv>

namespace app {

void ArgParser::Flag(std::string name, std::string help, bool* out) {
  // The empty metavar is what marks a switch as a flag, both in Parse and in Usage.
  options_.push_back({std::move(name), "", std::move(help), [out](const std::string&) {
                        *out = true;
                        return true;
                      }});
}

void ArgParser::Value(std::string name, std::string metavar, std::string help, std::string* out) {
  options_.push_back({std::move(name), std::move(metavar), std::move(help), [out](const std::string& v) {
                        *out = v;
                        return true;
                      }});
}

void ArgParser::Int(std::string name, std::string metavar, std::string help, long long* out) {
  options_.push_back({std::move(name), std::move(metavar), std::move(help), [out](const std::string& v) {
                        long long n = 0;
                        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                        // The whole text must be a number in range: "12x", "+5" and an empty value
                        // are refused, and the output keeps its old value.
                        if (ec != std::errc() || end != v.data() + v.size()) return false;
                        *out = n;
                        return true;
                      }});
}

bool ArgParser::Parse(int argc, const char* const* argv, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help_ = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=' only, so "--font=a=b" gives the value "a=b".
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    const Option* opt = nullptr;
    // There is no break, so the last registration of a name wins.
    for (auto& o : options_)
      if (o.name == arg) opt = &o;
    if (!opt) {
      if (error) *error = "unknown option " + arg;
      return false;
    }
    if (opt->metavar.empty()) {
      if (inlineValue) {
        if (error) *error = arg + " takes no value";
        return false;
      }
      opt->set("");
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        if (error) *error = arg + " needs " + opt->metavar;
        return false;
      }
      // The next argument is taken as it stands, even with a leading dash, so "--frames -1" works.
      value = argv[++i];
    }
    if (!opt->set(value)) {
      if (error) *error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  return true;
}

std::string ArgParser::Usage(const std::string& program) const {
  std::string out = "usage: " + program + " [options]\n";
  for (auto& o : options_) {
    std::string left = "  " + o.name + (o.metavar.empty() ? "" : " " + o.metavar);
    // Pads short names to 24 characters to line up the help texts; longer ones just push theirs
    // right.
    if (left.size() < 24) left.resize(24, ' ');
    out += left + " " + o.help + "\n";
  }
  return out;
}

}  // namespace app
