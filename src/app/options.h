#pragma once
#include <functional>
#include <string>
#include <vector>

namespace app {

// Command-line switches. Each facility adds its own before Parse:
//   parser.Flag("--headless", "no window, fixed time step", &opts.headless);
//   parser.Value("--screenshot", "FILE", "save the last frame", &opts.screenshot);
class ArgParser {
 public:
  void Flag(std::string name, std::string help, bool* out);
  void Value(std::string name, std::string metavar, std::string help, std::string* out);
  void Int(std::string name, std::string metavar, std::string help, long long* out);
  // Also accepts "--name=value". False with a message on an unknown switch,
  // a missing value or a bad number. "--help" sets helpRequested.
  bool Parse(int argc, const char* const* argv, std::string* error);
  bool HelpRequested() const { return help_; }
  std::string Usage(const std::string& program) const;

 private:
  struct Option {
    std::string name;
    std::string metavar;  // empty for a flag
    std::string help;
    std::function<bool(const std::string&)> set;
  };
  std::vector<Option> options_;
  bool help_ = false;
};

}  // namespace app
